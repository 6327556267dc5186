/*
 * Gives the quit question's text, and ends the program at the user's request after the application
 * saves its settings.
 */
#include "ui/window/QuitSaver.h"

#include "core/ScrambledText.h"

#include <juce_events/juce_events.h>

namespace Work
{
namespace
{
constexpr auto quitQuestion = ScrambleText<27> ("Quit Tornavel?");
} // namespace

juce::String GetQuitQuestionText() { return quitQuestion.ToString(); }

void QuitAtUsersRequest()
{
    // Passing true tells the saver that the event loop still runs, so a failed save can be told in
    // an alert.
    if (auto* saver = dynamic_cast<QuitSaver*> (juce::JUCEApplicationBase::getInstance()))
        saver->SaveSettingsForQuit (true);

    juce::JUCEApplicationBase::quit();
}
} // namespace Work
