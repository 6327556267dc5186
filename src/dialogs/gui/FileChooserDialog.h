#pragma once

#include "core/FolderListing.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace Work
{
/**
    The program's own chooser of a file to open or to save, on the framework's list,
    text box and buttons.

    The framework's file browser makes a juce::String of every raw name in the folder
    it shows, and its native choosers hand their answer over as text made of raw
    bytes: a name that is not valid UTF-8 overflows the string's buffer or becomes
    another name. Here the folder is listed through the one conversion of system text
    (FolderListing): such a name shows in its escaped form, greyed, and cannot be
    chosen or entered.

    The list shows the folder's sub-folders (ending in '/'), then the files that match
    the pattern ("*.midimap", several split by ';'), and a ".." entry above them to
    climb out. A click on a file puts its name into the box; a double-click or Enter
    on an entry enters the folder or takes the file. A name typed into the box, or a
    path (absolute, or relative to the folder shown), is taken with Enter or the
    Open/Save button: a folder is entered, a file taken. To open, the file must exist;
    to save, its folder must, and an existing file is replaced only once the
    overwrite question says so. Escape or Cancel closes it without a file.

    Message thread only.
*/
class FileChooserDialog : public juce::Component, private juce::ListBoxModel
{
public:
    enum class Mode
    {
        open,
        save
    };

    /** Asked before a save replaces an existing file; true to replace it. */
    using OverwriteQuestion = std::function<bool (const juce::File&)>;

    /** Starts in start's folder with its name in the box when start is a file, or in
        start itself when it is a folder (the nearest existing one above otherwise). */
    FileChooserDialog (Mode mode, const juce::File& start, const juce::String& pattern,
                       OverwriteQuestion askToOverwrite = {});
    ~FileChooserDialog() override;

    /** Runs the chooser modally in a dialog window; false when it was closed without a
        file. */
    bool Run (const juce::String& title, juce::File& chosen);

    /** The folder shown. */
    const juce::File& GetFolder() const noexcept { return folder; }
    void SetFolder (const juce::File& folderToShow);

    /** The entries listed below the ".." row, in order. */
    const std::vector<FolderListing::Entry>& GetEntries() const noexcept { return entries; }

    /** Takes the box's name, or the selected entry when the box is empty, as Enter and
        the Open/Save button do. */
    void Accept();

    /** As a double-click on the list's row (0 is ".." where there is one). */
    void ActivateRow (int row);

    /** The file taken; none until one is. */
    const juce::File& GetChosenFile() const noexcept { return chosen; }

    juce::ListBox& GetList() noexcept { return list; }
    juce::TextEditor& GetNameBox() noexcept { return nameBox; }
    juce::TextButton& GetAcceptButton() noexcept { return acceptButton; }
    /** The row of the entry of that name, or -1. */
    int FindRow (const juce::String& name) const;

    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void visibilityChanged() override;

private:
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
    void returnKeyPressed (int lastRowSelected) override;

    bool HasParentRow() const noexcept;
    /** The entry of a row; null for ".." and rows past the end. */
    const FolderListing::Entry* EntryAt (int row) const noexcept;
    juce::File TypedFile() const;
    bool CanTake (const juce::File& file) const;
    bool CanAccept() const;
    void Take (const juce::File& file);
    void UpdateAcceptButton();
    void Close();

    const Mode mode;
    juce::StringArray patterns;
    OverwriteQuestion askToOverwrite;
    juce::File folder;
    std::vector<FolderListing::Entry> entries;
    juce::File chosen;

    juce::Label folderLabel;
    juce::ListBox list;
    juce::Label nameLabel;
    juce::TextEditor nameBox;
    juce::TextButton acceptButton, cancelButton;

    JUCE_DECLARE_NON_COPYABLE (FileChooserDialog)
};
} // namespace Work
