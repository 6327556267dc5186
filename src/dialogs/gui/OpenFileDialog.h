#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Work
{
/**
    The framework's own file browser as a dialog that opens one file: the chooser
    where no native one is installed.

    In its open mode the browser writes the file highlighted in its list back into
    the "file:" box whenever that box loses the keyboard focus, as it does when Open
    is clicked: a name typed over a highlighted file (the last file used, which the
    dialog starts on) was replaced, and the highlighted file opened instead. Here an
    edit of the box takes the highlight off the list, so that Open gives the file
    that the box names, typed or picked from the list.

    Message thread only.
*/
class OpenFileDialog : private juce::TextEditor::Listener
{
public:
    OpenFileDialog (const juce::String& title, const juce::File& start, const juce::String& pattern);
    ~OpenFileDialog() override;

    /** Runs the dialog modally; false when it was cancelled. */
    bool Run (juce::File& chosen);

    /** The file that Open gives now; none when the box names no file. */
    juce::File GetChosenFile() const;

    juce::FileBrowserComponent& GetBrowser() noexcept { return browser; }
    /** The "file:" box. */
    juce::TextEditor* GetFileNameBox() const noexcept { return fileNameBox; }

private:
    void textEditorTextChanged (juce::TextEditor&) override;

    juce::WildcardFileFilter filter;
    juce::FileBrowserComponent browser;
    juce::FileChooserDialogBox dialogBox;
    juce::TextEditor* fileNameBox = nullptr;

    JUCE_DECLARE_NON_COPYABLE (OpenFileDialog)
};
} // namespace Work
