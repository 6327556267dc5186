#pragma once

#include "core/CoreServicesInitialiser.h"
#include "engine/audio/AudioHostView.h"
#include "engine/audio/MainAudio.h"
#include "midi/MidiGuiManager.h"
#include "midi/gui/PopupMenuMidiGuiHooks.h"
#include "ui/settings/SettingsFile.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <functional>
#include <memory>

namespace Work
{
class LooperGuiSide;
class MainContentComponent;
class MainSettings;
class MidiInputCallbackManager;
class PlayingContentComponent;

/** The program's name, also its version text and the main window's title. */
juce::String GetApplicationNameText();

/**
    The program's one document window. Its construction starts the core services,
    the engine's statics (audio-data pool and gain tables) and the audio host, and
    builds the content: the looper and its mixer, the content components with the
    menus and the main view, and the running audio device. Its destruction tears
    all of it down in reverse.

    While the options dialog is open, every change of a setting rebuilds the
    content: the audio device closes, the content and the looper are destroyed and
    built again from the settings, and the device reopens.

    The window keeps to its size limits also against a resize request from outside
    (which, without a window manager, reaches it unchecked).

    The window is also the audio host's view: it shows device errors and hands the
    status line on to the main view.

    Message thread only.
*/
class MainAppWindow : public juce::DocumentWindow, public juce::ChangeListener, public AudioHostView
{
public:
    /** The window, or null outside its lifetime. */
    static MainAppWindow* Instance;

    /** settings and midiInputs belong to the application and outlive the window. */
    MainAppWindow (MainSettings& settings, MidiInputCallbackManager* midiInputs);
    ~MainAppWindow() override;

    void CreateContent();
    void DestroyContent();

    /** Writes the device state and the window state into the user settings. */
    void SaveState();

    /** Closes the audio device when its server answers within waitMs; the content stays. */
    void CloseAudioDevice (int waitMs);
    void RebuildContent();
    void CreateMidiLogWindow();

    void UsePlayingMenuBar();
    void UseMainMenuBar();

    void ShowMidiLogWindow();
    void HideMidiLogWindow();
    void DeleteMidiLogWindow();

    /** The audio-data pool's size: a third of the physical memory, at most 1536 MiB,
        1024 MiB when the physical memory is not known. */
    static int GetMemoryPoolMegabytes();
    static int GetMemoryPoolMegabytes (int physicalMegabytes);

    /** Tries firstMegabytes, then 1024 down to 256 MiB in steps of 128 MiB; returns
        the size that reserve accepted, or 0. */
    static int ReservePoolWithFallback (int firstMegabytes, const std::function<bool (int megabytes)>& reserve);

    bool IsComplete() const noexcept { return commandManager != nullptr; }
    bool IsContentBuilt() const noexcept { return contentBuilt; }

    MainSettings& GetSettings() noexcept { return settings; }
    MainAudio& GetMainAudio() noexcept { return mainAudio; }
    MidiCommands::MidiGuiManager* GetMidiGuiManager() noexcept;
    juce::ApplicationCommandManager* GetCommandManager() const noexcept { return commandManager.get(); }
    MainContentComponent* GetMainContent() const noexcept { return mainContent.get(); }
    PlayingContentComponent* GetPlayingContent() const noexcept { return playingContent.get(); }
    LooperGuiSide* GetLooperGuiSide() const noexcept { return looperGuiSide.get(); }
    juce::DocumentWindow* GetMidiLogWindow() const noexcept { return midiLogWindow.get(); }
    juce::KnownPluginList& GetKnownPlugins() noexcept { return knownPlugins; }

    /** The texts stored under in the user settings file. */
    static juce::String GetWindowStateKey();
    static juce::String GetPluginListKey();

    //==============================================================================
    void closeButtonPressed() override;
    /** Undoes a resize below the window's limits (800 x 600). */
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    // AudioHostView
    /** A box with the error and what the user can do about it. */
    void ShowDeviceError (const juce::String& title, const juce::String& message) override;
    void CloseDeviceError() override;
    void SetDeviceStatus (const juce::String& text) override;
    void ResetToMainButtons() override;

private:
    /** The engine's statics for the window's lifetime. */
    struct EngineStatics
    {
        explicit EngineStatics (uint32_t poolBytes);
        ~EngineStatics();
    };

    /** The colour scheme, meter renderer and MIDI channel filter for the window's lifetime. */
    struct GuiSingletons
    {
        GuiSingletons();
        ~GuiSingletons();
    };

    /** Tells the looper that MIDI arrived while the MIDI log holds dispatch out. */
    struct LooperMidiNotice : MidiCommands::MidiGuiManager::MidiCallbackDisablerMessageClient
    {
        void MidiMessageWhileDisabled() override;
        MainAudio* host = nullptr;
    };

    /** The learn menus of the widgets and the learn entry points of the MIDI log. */
    struct LearnHooks : MidiCommands::PopupMenuMidiGuiHooks
    {
        void LearnCommandFromMidiLog (MidiCommands::CommandListener& listener) override;
        void LearnControlChangeFromMidiLog (MidiCommands::ControlChangeListener& listener) override;
        void LearnToggleFromMidiLog (MidiCommands::ToggleListener& listener) override;
    };

    void ShowSplashScreen();
    void SaveWindowState();
    AudioHostView* GetViewOfContent() const;

    std::unique_ptr<juce::ApplicationCommandManager> commandManager;
    CoreServicesInitialiser coreServices;
    EngineStatics engineStatics;
    GuiSingletons guiSingletons;
    std::unique_ptr<juce::DocumentWindow> midiLogWindow;
    MainSettings& settings;
    SettingsFile* userSettings;
    std::unique_ptr<MainContentComponent> mainContent;
    std::unique_ptr<PlayingContentComponent> playingContent;
    MainAudio mainAudio;
    MidiInputCallbackManager* midiInputs;
    juce::Image splashImage;
    bool contentBuilt = false;
    bool splashShown = false;
    bool enforcingLimits = false;
    juce::KnownPluginList knownPlugins;
    std::unique_ptr<LooperGuiSide> looperGuiSide;
    LooperMidiNotice looperMidiNotice;
    LearnHooks learnHooks;
    juce::Component::SafePointer<juce::Component> splashScreen;
    juce::String deviceErrorTitle;

    JUCE_DECLARE_NON_COPYABLE (MainAppWindow)
};
} // namespace Work
