#pragma once

#include <juce_core/juce_core.h>

namespace Work
{
/** The question asked before the program quits. */
juce::String GetQuitQuestionText();

/**
    What the application does before a quit that the user asked for (the quit
    question answered yes): it saves the settings while an alert can still say that
    this failed. The application object implements it; the window only knows it by
    this face, so that nothing of the user interface reaches back into the program's
    shell.
*/
class QuitSaver
{
public:
    virtual ~QuitSaver() = default;

    /** Writes the window's and the device's state and the settings file for a quit;
        when that fails, tells why, once (an alert while the event loop runs, else a
        line on the terminal), and sets the exit status to 1; a save that the system
        did not confirm is told the same way, without changing the status. */
    virtual void SaveSettingsForQuit (bool eventLoopRuns) = 0;
};

/** Ends the program at the user's request: the running application saves the
    settings first, when it is a QuitSaver. */
void QuitAtUsersRequest();
} // namespace Work
