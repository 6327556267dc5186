// The framework's boxes and the program's file chooser as the program shows them:
// long paths in a box, a box closed from behind, and the chooser's names, typed,
// picked, or not text at all.

#include "dialogs/gui/AlertText.h"
#include "dialogs/gui/FileChooserDialog.h"
#include "dialogs/gui/JuceDialogs.h"
#include "ui/JuceGuiEnvironment.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <iterator>
#include <string>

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

/** Removes a folder and everything in it by the raw names: the framework's own
    removal lists the folder as text, which names that are not text would break. */
void RemoveRawTree (const juce::File& top)
{
    ::nftw (
        top.getFullPathName().toRawUTF8(),
        [] (const char* path, const struct stat*, int, struct FTW*) { return ::remove (path); }, 16,
        FTW_DEPTH | FTW_PHYS);
}

/** Enter as the window delivers it to a focused component: to it, then up through
    its parents until one uses it. */
void PressReturn (juce::Component& focused)
{
    for (auto* target = &focused; target != nullptr; target = target->getParentComponent())
        if (target->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)))
            return;
}

class FileChooserDialogTest : public ::testing::Test
{
protected:
    ~FileChooserDialogTest() override { RemoveRawTree (folder); }

    juce::File Make (const juce::String& path)
    {
        const auto file = folder.getChildFile (path);
        EXPECT_TRUE (file.create().wasOk());
        return file;
    }

    /** A file or folder whose name is the raw bytes given, in the folder. */
    void MakeRaw (const std::string& name, bool asFolder = false)
    {
        const auto path = folder.getFullPathName().toStdString() + "/" + name;
        const int made = asFolder ? ::mkdir (path.c_str(), 0700) : ::close (::creat (path.c_str(), 0600));
        ASSERT_EQ (made, 0) << path;
    }

    /** The dialog on the screen, as the modal run shows it. */
    static void Show (FileChooserDialog& dialog)
    {
        dialog.setTopLeftPosition (100, 100);
        dialog.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        dialog.setVisible (true);
        GuiTest::DispatchMessages (50);
    }

    juce::File folder = GuiTest::MakeTempFolder ("tornavel-chooser");
};

TEST_F (FileChooserDialogTest, NamesThatAreNotTextAreListedEscapedAndCannotBeChosen)
{
    // The framework's own listing writes past its string for every overlong pair.
    MakeRaw ("g" +
             []
             {
                 std::string pairs;
                 for (int i = 0; i < 20; ++i)
                     pairs += "\xC0\xAF";
                 return pairs;
             }() +
             ".midimap");
    MakeRaw ("b\xC0\xAF.midimap");
    MakeRaw ("c\xFF\xFE.midimap");
    MakeRaw ("d\xC0\xAF", true);
    MakeRaw ("notes.txt");
    MakeRaw (".hidden.midimap");
    const auto good = Make (juce::String::fromUTF8 ("a \xC3\xA9t\xC3\xA9.midimap"));
    Make ("sub/inner.midimap");

    FileChooserDialog dialog (FileChooserDialog::Mode::open, folder, "*.midimap");
    Show (dialog);
    // Every row painted, as the screen shows it.
    const auto picture = dialog.createComponentSnapshot (dialog.getLocalBounds());
    EXPECT_TRUE (picture.isValid());

    struct Expected
    {
        juce::String name;
        bool isText, isFolder;
    };
    const Expected expected[] = {
        { "d\\xC0\\xAF", false, true },
        { "sub", true, true },
        { juce::String::fromUTF8 ("a \xC3\xA9t\xC3\xA9.midimap"), true, false },
        { "b\\xC0\\xAF.midimap", false, false },
        { "c\\xFF\\xFE.midimap", false, false },
        { "g" + juce::String::repeatedString ("\\xC0\\xAF", 20) + ".midimap", false, false },
    };

    const auto& entries = dialog.GetEntries();
    ASSERT_EQ (entries.size(), std::size (expected));

    for (size_t i = 0; i < entries.size(); ++i)
    {
        SCOPED_TRACE (expected[i].name);
        EXPECT_EQ (entries[i].name, expected[i].name);
        EXPECT_EQ (entries[i].isText, expected[i].isText);
        EXPECT_EQ (entries[i].isFolder, expected[i].isFolder);
        const int row = dialog.FindRow (expected[i].name);
        ASSERT_EQ (row, (int) i + 1);

        // Picked, double-clicked or Entered: a name that is not text opens nothing and
        // enters nothing.
        dialog.GetList().selectRow (row);
        EXPECT_EQ (dialog.GetAcceptButton().isEnabled(), expected[i].isText);

        if (!expected[i].isText)
        {
            EXPECT_TRUE (dialog.GetNameBox().isEmpty());
            dialog.ActivateRow (row);
            dialog.Accept();
            EXPECT_EQ (dialog.GetFolder(), folder);
            EXPECT_EQ (dialog.GetChosenFile(), juce::File());
        }
    }

    // The valid names work as ever.
    dialog.GetList().selectRow (dialog.FindRow (good.getFileName()));
    EXPECT_EQ (dialog.GetNameBox().getText(), good.getFileName());
    dialog.Accept();
    EXPECT_EQ (dialog.GetChosenFile(), good);
}

TEST_F (FileChooserDialogTest, OpenTakesTheFileTypedOrPickedAndEntersFolders)
{
    const auto last = Make ("ok.midimap");
    const auto deep = Make ("some/folder/deep.midimap");
    const auto beside = Make ("beside.midimap");
    const auto picked = Make ("picked.midimap");
    const auto sub = folder.getChildFile ("some");

    struct Case
    {
        const char* name;
        std::function<void (FileChooserDialog&)> act;
        juce::File opened; ///< none: nothing opened (yet)
        juce::File shown;  ///< the folder shown afterwards
        bool acceptable;   ///< Open does something
    };

    const auto type = [] (const juce::String& text)
    {
        return [text] (FileChooserDialog& d)
        {
            d.GetNameBox().selectAll();
            d.GetNameBox().insertTextAtCaret (text);
        };
    };
    const auto typeAndEnter = [type] (const juce::String& text)
    {
        return [type, text] (FileChooserDialog& d)
        {
            type (text) (d);
            PressReturn (d.GetNameBox());
            GuiTest::DispatchMessages (50);
        };
    };
    const auto accept = [] (FileChooserDialog& d) { d.Accept(); };

    const Case cases[] = {
        { "the last file left as it is", accept, last, folder, true },
        { "a full path typed", typeAndEnter (deep.getFullPathName()), deep, folder, true },
        { "a name typed", typeAndEnter ("beside.midimap"), beside, folder, true },
        { "a relative path typed", typeAndEnter ("some/folder/deep.midimap"), deep, folder, true },
        { "a file that does not exist", typeAndEnter ("missing.midimap"), {}, folder, false },
        { "a folder typed", typeAndEnter ("some/folder"), {}, deep.getParentDirectory(), false },
        { "a folder typed, then a name",
          [=] (FileChooserDialog& d)
          {
              typeAndEnter ("some") (d);
              typeAndEnter ("folder/deep.midimap") (d);
          },
          deep, sub, true },
        { "picked from the list after typing",
          [=] (FileChooserDialog& d)
          {
              type ("beside.midimap") (d);
              d.GetList().selectRow (d.FindRow ("picked.midimap"));
              d.Accept();
          },
          picked, folder, true },
        { "a folder double-clicked, then .. and a file Entered",
          [=] (FileChooserDialog& d)
          {
              d.ActivateRow (d.FindRow ("some"));
              d.ActivateRow (0);
              d.GetList().selectRow (d.FindRow ("beside.midimap"));
              PressReturn (d.GetList());
          },
          beside, folder, true },
        { "a folder selected, then Open",
          [=] (FileChooserDialog& d)
          {
              d.GetList().selectRow (d.FindRow ("some"));
              d.Accept();
          },
          {},
          sub,
          false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // The dialog starts on the last file used, named in the box.
        FileChooserDialog dialog (FileChooserDialog::Mode::open, last, "*.midimap");
        Show (dialog);
        EXPECT_EQ (dialog.GetNameBox().getText(), "ok.midimap");

        c.act (dialog);
        EXPECT_EQ (dialog.GetChosenFile(), c.opened);
        EXPECT_EQ (dialog.GetFolder(), c.shown);
        EXPECT_EQ (dialog.GetAcceptButton().isEnabled(), c.acceptable);
    }
}

TEST_F (FileChooserDialogTest, SaveTakesANewNameAndReplacesAFileOnlyWhenTheQuestionSaysSo)
{
    const auto existing = Make ("existing.midimap");
    ASSERT_TRUE (existing.replaceWithText ("kept"));

    struct Case
    {
        const char* name;
        juce::String typed;
        bool answer;
        juce::File saved;
        int questions;
    };

    const Case cases[] = {
        { "a new name", "new.midimap", false, folder.getChildFile ("new.midimap"), 0 },
        { "an existing file, replaced", "existing.midimap", true, existing, 1 },
        { "an existing file, kept", "existing.midimap", false, {}, 1 },
        { "in a folder that does not exist", "missing/new.midimap", true, {}, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        int questions = 0;
        FileChooserDialog dialog (FileChooserDialog::Mode::save, folder.getChildFile ("start.midimap"), "*.midimap",
                                  [&] (const juce::File& asked)
                                  {
                                      ++questions;
                                      EXPECT_EQ (asked, existing);
                                      return c.answer;
                                  });
        Show (dialog);
        EXPECT_EQ (dialog.GetNameBox().getText(), "start.midimap");
        dialog.GetNameBox().selectAll();
        dialog.GetNameBox().insertTextAtCaret (c.typed);
        PressReturn (dialog.GetNameBox());
        GuiTest::DispatchMessages (50);

        EXPECT_EQ (dialog.GetChosenFile(), c.saved);
        EXPECT_EQ (questions, c.questions);
        EXPECT_EQ (existing.loadFileAsString(), "kept");
    }
}

} // namespace
} // namespace Work
