// The framework's boxes and choosers as the program shows them: long paths in a
// box, a box closed from behind, and the open chooser's typed name.

#include "dialogs/gui/AlertText.h"
#include "dialogs/gui/JuceDialogs.h"
#include "dialogs/gui/OpenFileDialog.h"
#include "ui/JuceGuiEnvironment.h"

#include <gtest/gtest.h>

namespace Work
{
namespace
{
/** An absolute path of length characters, of folders named from name (cut to fit). */
juce::String MakePath (int length, const juce::String& name)
{
    juce::String path;

    while (path.length() < length)
        path << "/" << name;

    return path.substring (0, length);
}

/** The widest run without spaces. */
float WidestRun (const juce::String& text, const juce::Font& font)
{
    float widest = 0.0f;

    for (const auto& run : juce::StringArray::fromTokens (text, " \n\t", {}))
        widest = juce::jmax (widest, font.getStringWidthFloat (run));

    return widest;
}

/** The characters that stand before the line breaks that shown has and original has not. */
juce::String CharactersBeforeAddedBreaks (const juce::String& shown, const juce::String& original)
{
    juce::String before;

    for (int i = 0, j = 0; i < shown.length(); ++i)
    {
        if (shown[i] == '\n' && original[j] != '\n')
            before << shown.substring (i - 1, i);
        else
            ++j;
    }

    return before;
}

TEST (JuceDialogsTest, PathsInABoxAreBrokenAtTheirSlashesSoThatEveryCharacterShows)
{
    struct Case
    {
        const char* name;
        juce::String path;
        bool breaksAtSlashes; ///< every folder name is narrower than a line
    };

    const juce::String stage ("config_folder_for_the_stage_2024_backup");
    const Case cases[] = {
        { "short", "/home/player/.config", true },
        { "kept aside from a 101-character folder",
          MakePath (101, stage) + "/Tornavel/Tornavel.settings.unreadable-2026-12-13-100711", true },
        { "import refused from a 151-character folder", MakePath (151, stage) + "/bindings.midimap", true },
        { "400 characters", MakePath (400, "take"), true },
        { "1000 characters", MakePath (1000, stage), true },
        { "a folder name wider than a line", "/home/" + juce::String::repeatedString ("x", 150) + "/b.midimap", false },
        { "folders with spaces", MakePath (200, "my live set"), true },
    };

    auto& lookAndFeel = juce::LookAndFeel::getDefaultLookAndFeel();
    const auto titleFont = lookAndFeel.getAlertWindowTitleFont();
    const auto messageFont = lookAndFeel.getAlertWindowMessageFont();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name) + ": " + c.path);

        // The path in the message (a settings file kept aside, an import refused) and
        // in the title (an export that failed).
        const juce::String title ("The bindings could not be written to " + c.path + ".");
        const juce::String message ("Tornavel starts with default settings.\nThe file is kept as:\n" + c.path);
        const auto box = JuceDialogs::CreateMessageBox (title, message);
        const auto shownTitle = box->getName();
        const auto shownMessage = box->getDescription().fromFirstOccurrenceOf (shownTitle + ". ", false, false);

        // Nothing lost, only line breaks added; a text that fits is left as it is.
        EXPECT_EQ (shownTitle.removeCharacters ("\n"), title.removeCharacters ("\n"));
        EXPECT_EQ (shownMessage.removeCharacters ("\n"), message.removeCharacters ("\n"));

        if (messageFont.getStringWidthFloat (c.path) <= AlertText::lineWidth)
        {
            EXPECT_EQ (shownMessage, message);
        }

        // The box is wider than every line that it cannot break (its text area is 20
        // pixels in from either side).
        EXPECT_LE (WidestRun (shownTitle, titleFont), AlertText::lineWidth);
        EXPECT_LE (WidestRun (shownMessage, messageFont), AlertText::lineWidth);
        EXPECT_LE (WidestRun (shownTitle, titleFont), (float) box->getWidth() - 40.0f);
        EXPECT_LE (WidestRun (shownMessage, messageFont), (float) box->getWidth() - 40.0f);

        // The path reads as folders: every added line break follows a slash (in the
        // message; the title's larger letters may need a break inside a file name).
        if (c.breaksAtSlashes)
        {
            EXPECT_EQ (CharactersBeforeAddedBreaks (shownMessage, message).removeCharacters ("/"), juce::String());
        }
    }
}

TEST (JuceDialogsTest, ABoxWhoseNewsIsOutdatedIsClosedFromBehindAndNoOtherIs)
{
    JuceDialogs dialogs;
    const juce::String title ("The audio device could not be opened");
    bool stayedForAnother = false;

    juce::Timer::callAfterDelay (200,
                                 [&]
                                 {
                                     dialogs.CloseMessage ("Another box");
                                     GuiTest::DispatchMessages (50);
                                     stayedForAnother = juce::Component::getCurrentlyModalComponent() != nullptr;
                                     dialogs.CloseMessage (title);
                                 });

    // Should it stay, it is closed as a user would after a while, and the test fails.
    struct UserWhoClosesIt : juce::Timer
    {
        void timerCallback() override
        {
            stopTimer();

            if (auto* box = juce::Component::getCurrentlyModalComponent())
            {
                closed = true;
                box->exitModalState (0);
            }
        }

        bool closed = false;
    } user;
    user.startTimer (20000);

    dialogs.ShowMessage (title, "No audio device was found.");
    EXPECT_TRUE (stayedForAnother);
    EXPECT_FALSE (user.closed);
}

class OpenFileDialogTest : public ::testing::Test
{
protected:
    ~OpenFileDialogTest() override { folder.deleteRecursively(); }

    juce::File Make (const juce::String& path)
    {
        const auto file = folder.getChildFile (path);
        EXPECT_TRUE (file.create().wasOk());
        return file;
    }

    juce::File folder = GuiTest::MakeTempFolder ("tornavel-chooser");
};

TEST_F (OpenFileDialogTest, OpenGivesTheFileTypedOverTheHighlightedOneOrPickedFromTheList)
{
    const auto last = Make ("ok.midimap");
    const auto deep = Make ("some/folder/deep.midimap");
    const auto beside = Make ("beside.midimap");
    const auto picked = Make ("picked.midimap");

    struct Case
    {
        const char* name;
        juce::String typed;
        juce::File pickedAfterwards;
        juce::File opened;
    };

    const Case cases[] = {
        { "a full path typed", deep.getFullPathName(), {}, deep },
        { "a name typed", "beside.midimap", {}, beside },
        { "picked from the list after typing", deep.getFullPathName(), picked, picked },
        { "the last file left as it is", {}, {}, last },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // The dialog starts on the last file used, which the list highlights.
        OpenFileDialog dialog ("Import", last, "*.midimap");
        auto& browser = dialog.GetBrowser();
        auto* window = browser.getTopLevelComponent();
        window->setBounds (100, 100, 600, 500);
        window->setVisible (true);
        ASSERT_TRUE (GuiTest::DispatchMessagesUntil ([&] { return browser.getHighlightedFile() == last; }));

        auto* nameBox = dialog.GetFileNameBox();
        ASSERT_NE (nameBox, nullptr);

        if (c.typed.isNotEmpty())
        {
            nameBox->selectAll();
            nameBox->insertTextAtCaret (c.typed);
            GuiTest::DispatchMessages (100);
        }

        if (c.pickedAfterwards != juce::File())
        {
            for (auto* child : browser.getChildren())
                if (auto* list = dynamic_cast<juce::DirectoryContentsDisplayComponent*> (child))
                    list->setSelectedFile (c.pickedAfterwards);

            ASSERT_TRUE (
                GuiTest::DispatchMessagesUntil ([&] { return browser.getHighlightedFile() == c.pickedAfterwards; }));
        }

        // A click on Open takes the keyboard focus from the box first.
        ASSERT_TRUE (nameBox->onFocusLost != nullptr);
        nameBox->onFocusLost();
        GuiTest::DispatchMessages (50);

        EXPECT_EQ (dialog.GetChosenFile(), c.opened);
        EXPECT_TRUE (browser.currentFileIsValid());
        window->setVisible (false);
    }
}
} // namespace
} // namespace Work
