/*
 * A modal chooser of one file to open or to save, built from a label, a list, a name box and two
 * buttons inside a dialog window. SetFolder lists the folder through FolderListing into entries
 * and refreshes the list. Each list row maps onto entries, shifted by one when a ".." row sits on
 * top. Enter, the accept button and double-clicks go through Accept or ActivateRow, which either
 * enter a folder with SetFolder or record the file with Take. Take closes the window, and Run then
 * reads the recorded file once the modal run returns.
 */
#include "dialogs/gui/FileChooserDialog.h"

#include "core/ScrambledText.h"
#include "core/SystemText.h"
#include "dialogs/gui/ModalRunner.h"

#include <algorithm>
#include <cstring>

namespace Work
{
namespace
{
// These texts become strings only through ToString at the places that show them.
constexpr auto openText = ScrambleText<8> ("Open");
constexpr auto saveText = ScrambleText<8> ("Save");
constexpr auto cancelText = ScrambleText<8> ("Cancel");
constexpr auto nameText = ScrambleText<8> ("File:");
constexpr auto unreadableText = ScrambleText<32> (" (cannot be read: ");
constexpr auto unreadableEnd = ScrambleText<2> (")");

constexpr int margin = 8, rowHeight = 22, buttonWidth = 90;

// Splits at ';' or ',', trims each piece and drops empty ones, so "*.a; *.b" gives {"*.a", "*.b"};
// an empty or blank pattern gives {"*"}, which lets every file through.
juce::StringArray PatternsOf (const juce::String& pattern)
{
    auto patterns = juce::StringArray::fromTokens (pattern, ";,", {});
    patterns.trim();
    patterns.removeEmptyStrings();

    if (patterns.isEmpty())
        patterns.add ("*");

    return patterns;
}

bool Matches (const juce::String& name, const juce::StringArray& patterns)
{
    // The match ignores case, and a name passes when any one pattern matches it.
    return std::any_of (patterns.begin(), patterns.end(),
                        [&name] (const juce::String& p) { return name.matchesWildcard (p, true); });
}

/** start itself when it is a folder, else the nearest folder that exists above it. */
juce::File FolderOf (const juce::File& start)
{
    auto folder = start.isDirectory() ? start : start.getParentDirectory();

    // Climbs one level at a time until it reaches an existing folder or the root; a root that is
    // not a folder itself falls back to "/".
    while (!folder.isDirectory() && !folder.isRoot())
        folder = folder.getParentDirectory();

    return folder.isDirectory() ? folder : juce::File ("/");
}
} // namespace

// The list takes this object as its model, so the rows come from getNumRows and paintListBoxItem
// below; the patterns are fixed for the chooser's lifetime.
FileChooserDialog::FileChooserDialog (Mode modeToUse, const juce::File& start, const juce::String& pattern,
                                      OverwriteQuestion askToOverwriteToUse) :
    mode (modeToUse),
    patterns (PatternsOf (pattern)), askToOverwrite (std::move (askToOverwriteToUse)), list ({}, this)
{
    list.setRowHeight (rowHeight);
    list.setMultipleSelectionEnabled (false);
    list.setWantsKeyboardFocus (true);
    addAndMakeVisible (folderLabel);
    addAndMakeVisible (list);

    nameLabel.setText (nameText.ToString(), juce::dontSendNotification);
    nameLabel.setJustificationType (juce::Justification::centredRight);
    addAndMakeVisible (nameLabel);

    // Enter takes the name; Escape goes on to the window, which closes.
    nameBox.setEscapeAndReturnKeysConsumed (false);
    // Typing takes the highlight off the list, so Accept goes by the box rather than a row picked
    // earlier.
    nameBox.onTextChange = [this]
    {
        list.deselectAllRows();
        UpdateAcceptButton();
    };
    addAndMakeVisible (nameBox);

    acceptButton.setButtonText (mode == Mode::open ? openText.ToString() : saveText.ToString());
    acceptButton.onClick = [this] { Accept(); };
    addAndMakeVisible (acceptButton);
    cancelButton.setButtonText (cancelText.ToString());
    cancelButton.onClick = [this] { Close(); };
    addAndMakeVisible (cancelButton);

    // The box has the keyboard when the window opens, the list next.
    nameBox.setExplicitFocusOrder (1);
    list.setExplicitFocusOrder (2);
    acceptButton.setExplicitFocusOrder (3);
    cancelButton.setExplicitFocusOrder (4);

    // Lists the folder before any name goes into the box; text set with false sends no change
    // message, so it does not clear the list's selection.
    SetFolder (FolderOf (start));

    // In save mode a start that does not exist yet still gives its name, as the file to be
    // created; an empty File gives none.
    if (start.existsAsFile() || (mode == Mode::save && !start.isDirectory() && start != juce::File()))
        nameBox.setText (start.getFileName(), false);

    UpdateAcceptButton();
    setSize (600, 450);
}

FileChooserDialog::~FileChooserDialog() = default;

bool FileChooserDialog::Run (const juce::String& title, juce::File& chosenFile)
{
    // Cleared so that a file taken in an earlier run is not returned again.
    chosen = juce::File();

    // Once the window shows, typing goes to the box.
    juce::MessageManager::callAsync (
        [box = juce::Component::SafePointer<juce::TextEditor> (&nameBox)]
        {
            // The SafePointer is null if the chooser is deleted before the queued call runs.
            if (box != nullptr && box->isShowing())
                box->grabKeyboardFocus();
        });
    // Blocks until the window closes; Take sets chosen before it closes the window.
    ModalRunner::GetInstance().RunDialog (*this, title, findColour (juce::AlertWindow::backgroundColourId), nullptr);

    // Nothing was taken, because of Cancel, Escape or the window's close button.
    if (chosen == juce::File())
        return false;

    chosenFile = chosen;
    return true;
}

void FileChooserDialog::SetFolder (const juce::File& folderToShow)
{
    folder = folderToShow;
    int error = 0;
    entries = FolderListing::List (folder.getFullPathName(), error);

    // Hidden entries go; folders stay whatever the pattern is, so the user can still move through
    // them.
    std::erase_if (entries, [this] (const FolderListing::Entry& entry)
                   { return entry.isHidden || (!entry.isFolder && !Matches (entry.name, patterns)); });
    // Folders come before files, then names in natural order, so "a2" sorts before "a10".
    std::sort (entries.begin(), entries.end(),
               [] (const FolderListing::Entry& a, const FolderListing::Entry& b)
               { return a.isFolder != b.isFolder ? a.isFolder : a.name.compareNatural (b.name) < 0; });

    // A listing error shows after the path in the label, with the system's message passed through
    // SystemText::Escaped.
    const auto listingProblem =
        error != 0 ? unreadableText.ToString() + SystemText::Escaped (std::strerror (error)) + unreadableEnd.ToString()
                   : juce::String();
    folderLabel.setText (folder.getFullPathName() + listingProblem, juce::dontSendNotification);
    // The list is told the row count has changed; the selection is cleared and the view scrolls
    // back to the top.
    list.updateContent();
    list.deselectAllRows();
    list.scrollToEnsureRowIsOnscreen (0);
    list.repaint();
    // A new folder can change what a relative name in the box points to.
    UpdateAcceptButton();
}

// Returns the first exact match, shifted by one when a ".." row sits above the entries.
int FileChooserDialog::FindRow (const juce::String& name) const
{
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].name == name)
            return (int) i + (HasParentRow() ? 1 : 0);

    return -1;
}

// The root has nothing to climb to, so it gets no ".." row.
bool FileChooserDialog::HasParentRow() const noexcept { return !folder.isRoot(); }

const FolderListing::Entry* FileChooserDialog::EntryAt (int row) const noexcept
{
    // Below a parent row, row 0 is "..", and row 1 gives entries[0]; row -1 (nothing selected)
    // gives index -2 and so null.
    const auto index = row - (HasParentRow() ? 1 : 0);
    return index >= 0 && index < (int) entries.size() ? &entries[(size_t) index] : nullptr;
}

juce::File FileChooserDialog::TypedFile() const
{
    const auto typed = nameBox.getText();

    // Blank text counts as empty, but untrimmed text is what gets resolved below.
    if (typed.trim().isEmpty())
        return {};

    // A '~' is a name like any other here: the home folder is not looked up.
    return typed.startsWithChar ('/') ? juce::File (typed) : folder.getChildFile (typed);
}

bool FileChooserDialog::CanTake (const juce::File& file) const
{
    if (file.isDirectory())
        return true;

    // A folder is always acceptable, because it is entered rather than taken; opening needs an
    // existing file, and saving needs only an existing parent folder.
    return mode == Mode::open ? file.existsAsFile() : file.getParentDirectory().isDirectory();
}

bool FileChooserDialog::CanAccept() const
{
    // Text in the box decides by itself; the list's selection counts only while the box is blank.
    if (nameBox.getText().trim().isNotEmpty())
        return CanTake (TypedFile());

    const auto row = list.getSelectedRow();
    const auto* entry = EntryAt (row);
    // Allows ".." and any entry whose name is valid text, whether folder or file.
    return (row == 0 && HasParentRow()) || (entry != nullptr && entry->isText);
}

void FileChooserDialog::Accept()
{
    if (nameBox.getText().trim().isEmpty())
    {
        ActivateRow (list.getSelectedRow());
        return;
    }

    const auto file = TypedFile();

    if (!CanTake (file))
        return;

    // A folder named in the box is entered and the box is cleared; nothing is taken.
    if (file.isDirectory())
    {
        nameBox.setText ({}, false);
        SetFolder (file);
        return;
    }

    Take (file);
}

void FileChooserDialog::ActivateRow (int row)
{
    // Row 0 climbs out when it is the ".." row.
    if (row == 0 && HasParentRow())
    {
        SetFolder (folder.getParentDirectory());
        return;
    }

    const auto* entry = EntryAt (row);

    // A name that is not valid text has no file to open, enter or replace.
    if (entry == nullptr || !entry->isText)
        return;

    const auto file = folder.getChildFile (entry->name);

    // A folder is entered, and a file is taken.
    if (entry->isFolder)
        SetFolder (file);
    else
        Take (file);
}

void FileChooserDialog::Take (const juce::File& file)
{
    // When no overwrite question is installed, an existing file is taken without asking; a "no"
    // leaves the chooser open.
    if (mode == Mode::save && file.exists() && askToOverwrite != nullptr && !askToOverwrite (file))
        return;

    chosen = file;
    Close();
}

void FileChooserDialog::Close()
{
    // Ends the enclosing dialog window's modal state; outside such a window nothing closes, though
    // chosen is already set.
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (0);
}

void FileChooserDialog::UpdateAcceptButton() { acceptButton.setEnabled (CanAccept()); }

void FileChooserDialog::resized()
{
    // At 600 by 450 the inner area is 584 by 434; after the folder row, the button row, the name
    // row and the gaps, the list gets 584 by 340.
    auto area = getLocalBounds().reduced (margin);
    folderLabel.setBounds (area.removeFromTop (rowHeight));
    area.removeFromTop (margin / 2);

    auto buttons = area.removeFromBottom (rowHeight + 4);
    cancelButton.setBounds (buttons.removeFromRight (buttonWidth));
    buttons.removeFromRight (margin);
    acceptButton.setBounds (buttons.removeFromRight (buttonWidth));
    area.removeFromBottom (margin);

    auto nameRow = area.removeFromBottom (rowHeight + 4);
    nameLabel.setBounds (nameRow.removeFromLeft (50));
    nameBox.setBounds (nameRow);
    area.removeFromBottom (margin);
    list.setBounds (area);
}

bool FileChooserDialog::keyPressed (const juce::KeyPress& key)
{
    // Enter in the box, or in the list with no entry selected.
    if (key != juce::KeyPress::returnKey)
        return false;

    Accept();
    return true;
}

void FileChooserDialog::visibilityChanged()
{
    // Typing goes to the box from the start.
    if (isShowing())
        nameBox.grabKeyboardFocus();
}

// Adds one row for ".." below the root.
int FileChooserDialog::getNumRows() { return (int) entries.size() + (HasParentRow() ? 1 : 0); }

void FileChooserDialog::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    const auto* entry = EntryAt (row);

    // Rows past the end stay blank.
    if (entry == nullptr && !(row == 0 && HasParentRow()))
        return;

    if (selected)
        g.fillAll (findColour (juce::DirectoryContentsDisplayComponent::highlightColourId));

    // The ".." row can always be chosen; a name that is not valid text is drawn at 45% opacity.
    const bool choosable = entry == nullptr || entry->isText;
    const auto text = entry == nullptr ? juce::String ("..") : entry->name + (entry->isFolder ? "/" : "");
    const auto colour = findColour (selected ? juce::DirectoryContentsDisplayComponent::highlightedTextColourId
                                             : juce::DirectoryContentsDisplayComponent::textColourId);
    g.setColour (choosable ? colour : colour.withMultipliedAlpha (0.45f));
    // The font is 70% of the row height, about 15.4 at 22 pixels.
    g.setFont ((float) height * 0.7f);
    g.drawText (text, 6, 0, width - 8, height, juce::Justification::centredLeft, true);
}

void FileChooserDialog::selectedRowsChanged (int lastRowSelected)
{
    // A file picked in the list is named in the box, as typed.
    if (const auto* entry = EntryAt (lastRowSelected); entry != nullptr && entry->isText && !entry->isFolder)
        nameBox.setText (entry->name, false);
    else if (lastRowSelected >= 0)
        nameBox.setText ({}, false);

    UpdateAcceptButton();
}

// A double-click and Enter in the list both act on the row through ActivateRow, the same path
// Accept takes when the box is empty.
void FileChooserDialog::listBoxItemDoubleClicked (int row, const juce::MouseEvent&) { ActivateRow (row); }

void FileChooserDialog::returnKeyPressed (int lastRowSelected) { ActivateRow (lastRowSelected); }
} // namespace Work
