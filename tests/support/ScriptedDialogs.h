#pragma once

#include "dialogs/Dialogs.h"

#include <deque>
#include <functional>

namespace Work::Testing
{
/**
    Dialogs that answer from a script and record what they were asked. Installs itself
    as the Dialogs instance for its lifetime. An empty answer queue means cancel; an
    empty file queue means the chooser was cancelled.
*/
class ScriptedDialogs : public Dialogs
{
public:
    ScriptedDialogs() : previous (Dialogs::GetInstance()) { Dialogs::SetInstance (this); }
    ~ScriptedDialogs() override { Dialogs::SetInstance (previous); }

    void ShowMessage (const juce::String& title, const juce::String& message) override
    {
        messages.add (title + message);

        if (whileShown)
            whileShown();
    }

    void CloseMessage (const juce::String& title) override { closed.add (title); }

    Answer AskYesNoCancel (const juce::String& title) override
    {
        questions.add (title);

        if (answers.empty())
            return cancel;

        const auto answer = answers.front();
        answers.pop_front();
        return answer;
    }

    bool ChooseFileToSave (const juce::String& title, const juce::File& start, const juce::String&,
                           juce::File& chosen) override
    {
        return Choose (title, start, chosen);
    }

    bool ChooseFileToOpen (const juce::String& title, const juce::File& start, const juce::String&,
                           juce::File& chosen) override
    {
        return Choose (title, start, chosen);
    }

    std::function<void()> whileShown; ///< runs while a message box is "open"
    std::deque<Answer> answers;
    std::deque<juce::File> files;
    juce::StringArray messages, closed, questions, chooserTitles;
    juce::Array<juce::File> startLocations;

private:
    bool Choose (const juce::String& title, const juce::File& start, juce::File& chosen)
    {
        chooserTitles.add (title);
        startLocations.add (start);

        if (files.empty())
            return false;

        chosen = files.front();
        files.pop_front();
        return true;
    }

    Dialogs* previous;
};
} // namespace Work::Testing
