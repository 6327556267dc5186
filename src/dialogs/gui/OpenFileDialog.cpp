/*
 * Wraps the framework's file browser in a modal dialog for opening one file. It finds the
 * browser's own text box and listens to it, so that each edit clears the browser's selection.
 */
#include "dialogs/gui/OpenFileDialog.h"

namespace Work
{
namespace
{
constexpr int browserFlags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;

/** The browser's one text box of its own, the "file:" box. */
juce::TextEditor* FindFileNameBox (juce::FileBrowserComponent& browser)
{
    // Returns the first text editor among the browser's direct children, or null when there is
    // none.
    for (auto* child : browser.getChildren())
        if (auto* box = dynamic_cast<juce::TextEditor*> (child))
            return box;

    return nullptr;
}
} // namespace

OpenFileDialog::OpenFileDialog (const juce::String& title, const juce::File& start, const juce::String& pattern) :
    filter (pattern.containsNonWhitespaceChars() ? pattern : "*", {}, {}),
    browser (browserFlags, start, &filter, nullptr),
    dialogBox (title, {}, browser, false, browser.findColour (juce::AlertWindow::backgroundColourId)),
    fileNameBox (FindFileNameBox (browser))
{
    // With no box found, no listener is added and the destructor skips the removal.
    if (fileNameBox != nullptr)
        fileNameBox->addListener (this);
}

OpenFileDialog::~OpenFileDialog()
{
    if (fileNameBox != nullptr)
        fileNameBox->removeListener (this);
}

bool OpenFileDialog::Run (juce::File& chosen)
{
    if (!dialogBox.show())
        return false;

    chosen = GetChosenFile();
    // Open can be confirmed with no file selected, and that also counts as a failure.
    return chosen != juce::File();
}

juce::File OpenFileDialog::GetChosenFile() const
{
    return browser.getNumSelectedFiles() > 0 ? browser.getSelectedFile (0) : juce::File();
}

void OpenFileDialog::textEditorTextChanged (juce::TextEditor&) { browser.deselectAllFiles(); }
} // namespace Work
