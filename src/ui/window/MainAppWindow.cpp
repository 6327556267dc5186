/*
 * Implements the main window, which owns the engine statics, the GUI singletons, the audio host,
 * the command manager, the MIDI log window and the content components, and drives their creation
 * and teardown. The constructor reserves the audio-data memory and loads the plugin list, then
 * builds the MIDI log window and the content. CreateContent and DestroyContent pair up the looper
 * and its GUI side, the content components and the running device. RebuildContent runs them back
 * to back and then rebuilds the log window. The window also serves the host as its view for device
 * errors and status, and passes learn requests from the MIDI log on to the content.
 */
#include "ui/window/MainAppWindow.h"

#include "ui/window/ContentParts.h"
#include "ui/window/GuiSingletons.h"
#include "ui/window/KeepMinimumSize.h"
#include "ui/look/LogoImage.h"
#include "ui/window/MainContentComponent.h"
#include "ui/settings/MainSettings.h"
#include "ui/window/QuitSaver.h"
#include "ui/look/UiColours.h"
#include "core/ScrambledText.h"
#include "engine/audio/EngineStatics.h"
#include "engine/looper/LooperGuiSide.h"
#include "engine/looper/TornavelLooper.h"
#include "dialogs/Dialogs.h"

namespace Work
{
namespace
{
constexpr auto namePart1 = ScrambleText<13> ("Tornavel");
constexpr auto namePart2 = ScrambleText<2> (" v");
constexpr auto namePart4 = ScrambleText<1> (".");
constexpr auto pluginListKey = ScrambleText<11> ("pluginList");
constexpr auto windowStateKey = ScrambleText<17> ("mainWindowState");
constexpr auto midiLogTitle = ScrambleText<32> ("MIDI log");
constexpr auto memoryFailureText =
    ScrambleText<116> ("Not enough memory could be reserved for recording. Close other programs and start again.");

constexpr auto deviceAdvice = ScrambleText<100> (
    "Start the audio server (JACK), or choose a device under Options > Options... > Audio and MIDI.");

// Converts MiB to bytes. As uint32_t the largest size used, 1536 MiB, is 1610612736 bytes, which
// is below the type's limit.
constexpr uint32_t bytesPerMegabyte = 1048576u;
// Tried from first to last after the first size fails; the first size that reserve accepts wins.
constexpr int fallbackPoolSizes[] = { 1024, 896, 768, 640, 512, 384, 256 };

// The deleter handed over together with the manager that the constructor creates.
void DeleteMidiGuiManager (MidiCommands::MidiGuiManager* manager) { delete manager; }
} // namespace

juce::String GetApplicationNameText()
{
    // Joins the name, " v", 2, "." and 1 in that order.
    return namePart1.ToString() + namePart2.ToString() + juce::String (2) + namePart4.ToString() + juce::String (1);
}

MainAppWindow* MainAppWindow::Instance = nullptr;

juce::String MainAppWindow::GetWindowStateKey() { return windowStateKey.ToString(); }
juce::String MainAppWindow::GetPluginListKey() { return pluginListKey.ToString(); }

int MainAppWindow::GetMemoryPoolMegabytes()
{
    return GetMemoryPoolMegabytes (juce::SystemStats::getMemorySizeInMegabytes());
}

int MainAppWindow::GetMemoryPoolMegabytes (int physicalMegabytes)
{
    // A size of zero or less means the physical memory is unknown. For example, 6000 MiB gives
    // 2000, which is capped to 1536, and 3000 MiB gives 1000.
    if (physicalMegabytes <= 0)
        return 1024;

    return juce::jmin (physicalMegabytes / 3, 1536);
}

int MainAppWindow::ReservePoolWithFallback (int firstMegabytes, const std::function<bool (int)>& reserve)
{
    // A first size of 0 or less skips the first try, so the constructor's call with 0 goes
    // straight to the fallback list.
    if (firstMegabytes > 0 && reserve (firstMegabytes))
        return firstMegabytes;

    for (auto megabytes : fallbackPoolSizes)
        if (reserve (megabytes))
            return megabytes;

    return 0;
}

// Runs before mainAudio is constructed, because engineStatics is declared before it in the class.
MainAppWindow::EngineStatics::EngineStatics (uint32_t poolBytes) { InitialiseAudioEngine (nullptr, poolBytes, true); }

MainAppWindow::EngineStatics::~EngineStatics() { ShutdownAudioEngine(); }

MainAppWindow::GuiSingletons::GuiSingletons() { CreateGuiSingletons(); }

MainAppWindow::GuiSingletons::~GuiSingletons() { DestroyGuiSingletons(); }

void MainAppWindow::LooperMidiNotice::MidiMessageWhileDisabled()
{
    // Forwards only while the host has a looper, so between DestroyLooper and CreateLooper the
    // notice does nothing.
    if (auto* looper = host != nullptr ? host->GetLooper() : nullptr)
        looper->MidiMessageWhileDisabled();
}

//==============================================================================
MainAppWindow::MainAppWindow (MainSettings& settingsToUse, MidiInputCallbackManager* inputs) :
    juce::DocumentWindow (GetApplicationNameText(), juce::Colours::lightgrey, juce::DocumentWindow::allButtons, true),
    engineStatics ((uint32_t) GetMemoryPoolMegabytes() * bytesPerMegabyte), settings (settingsToUse),
    userSettings (settingsToUse.GetUserSettings()),
    // The settings file writes a change of the device state a second after it was made.
    mainAudio (userSettings, settingsToUse.GetEngineSettings()), midiInputs (inputs)
{
    // Member declaration order has already constructed the core services, the engine statics and
    // the GUI singletons before mainAudio.
    auto& device = mainAudio.GetAudioDevice();
    device.SetMidiGuiManager (new MidiCommands::MidiGuiManager (&device.GetDeviceManager(), userSettings, midiInputs),
                              DeleteMidiGuiManager);
    // The attacher captures only the inputs pointer, not the window, and does nothing when that
    // pointer is null.
    mainAudio.SetMidiInputAttacher (
        [inputs] (juce::AudioDeviceManager* manager)
        {
            if (inputs != nullptr)
                inputs->SetAudioDeviceManager (manager);
        });
    // The notice can reach the looper once CreateContent builds one. Instance is set here so that
    // code reached from the rest of construction finds the window.
    looperMidiNotice.host = &mainAudio;
    Instance = this;

    // When the data memory is not ready, this tries the fallback sizes from 1024 MiB down. If none
    // is accepted, the user is told and the application quits. The early return leaves
    // commandManager null, so IsComplete() is false and the destructor skips the rebuilder and
    // hook reset.
    if (!IsDataMemoryReady() &&
        ReservePoolWithFallback (0, [] (int megabytes)
                                 { return ReserveDataMemory (nullptr, (uint32_t) megabytes * bytesPerMegabyte); }) == 0)
    {
        Dialogs::Message ({}, memoryFailureText.ToString());
        juce::JUCEApplicationBase::quit();
        return;
    }

    // A missing settings file or a missing entry leaves the plugin list empty.
    if (auto xml = userSettings != nullptr ? userSettings->getXmlValue (GetPluginListKey()) : nullptr)
        knownPlugins.recreateFromXml (*xml);

    // From here on, changeListenerCallback writes every change of the list to the user settings.
    knownPlugins.addChangeListener (this);

    // A non-null command manager is what IsComplete() reports.
    commandManager = std::make_unique<juce::ApplicationCommandManager>();
    MidiCommands::MidiGuiHooks::SetInstance (&learnHooks);
    // The settings reach RebuildContent through this callback, and the destructor clears it again.
    settings.SetContentRebuilder ([this] { RebuildContent(); });

    setResizable (true, true);
    // These are the limits that KeepMinimumSize enforces in resized().
    setResizeLimits (800, 600, 3000, 2000);
    setBackgroundColour (GetSchemeColour (0));

    CreateMidiLogWindow();
    CreateContent();
}

MainAppWindow::~MainAppWindow()
{
    knownPlugins.removeChangeListener (this);

    // Skipped when the constructor returned early, since it then never installed the rebuilder or
    // the hooks.
    if (IsComplete())
    {
        settings.SetContentRebuilder (nullptr);

        // Clears the hooks only while they are still this window's, so hooks installed by
        // something else stay.
        if (MidiCommands::MidiGuiHooks::GetInstance() == &learnHooks)
            MidiCommands::MidiGuiHooks::SetInstance (nullptr);
    }

    // DestroyContent stops the device and deletes the content. Member destruction later removes
    // mainAudio before the singletons and statics, in reverse declaration order.
    DestroyContent();
    setMenuBar (nullptr);

    if (commandManager != nullptr)
        removeKeyListener (commandManager->getKeyMappings());

    commandManager.reset();
    midiLogWindow.reset();

    // The splash screen deletes itself after its delay and the SafePointer then reads null, so
    // only a splash that is still showing is deleted here.
    if (splashScreen != nullptr)
        delete splashScreen.getComponent();

    Instance = nullptr;
}

//==============================================================================
void MainAppWindow::CreateMidiLogWindow()
{
    // Assigning replaces any earlier log window and destroys it. The manager may be null.
    midiLogWindow = Work::CreateMidiLogWindow (midiLogTitle.ToString(), midiInputs, GetMidiGuiManager());

    if (midiLogWindow == nullptr)
        return;

    midiLogWindow->setResizable (true, true);
    // The log window is kept between 300 and 400 pixels wide and between 300 and 1000 high.
    midiLogWindow->setResizeLimits (300, 300, 400, 1000);
    midiLogWindow->setTopLeftPosition (0, 30);
}

void MainAppWindow::ShowSplashScreen()
{
    splashImage = GetLogoImage();
    // The window does not own the splash screen; only the SafePointer tracks it.
    auto* splash = new juce::SplashScreen ({}, splashImage, false);
    // The splash deletes itself after two seconds, or earlier on a mouse click.
    splash->deleteAfterDelay (juce::RelativeTime::milliseconds (2000), true);
    splashScreen = splash;
    splashShown = true;
}

void MainAppWindow::CreateContent()
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    // Without a primary display, the window is sized as for an 800 by 600 screen.
    const auto monitor = display != nullptr ? display->totalArea : juce::Rectangle<int> (0, 0, 800, 600);
    // Set first so that SaveWindowState, reached through DestroyContent, writes the state once
    // content has been built.
    contentBuilt = true;

    // The splash shows only on the first build, not on each rebuild.
    if (!splashShown)
        ShowSplashScreen();

    mainAudio.CreateLooper (2, false, 8, 1);
    looperGuiSide = std::make_unique<LooperGuiSide> (*mainAudio.GetLooper(), mainAudio.GetAudioDevice(), mainAudio);

    // The looper exists now, so the notice has a looper to reach.
    if (auto* manager = GetMidiGuiManager())
        manager->SetDisabledMessageClient (&looperMidiNotice);

    mainContent = std::make_unique<MainContentComponent> (midiInputs);

    // The notification client is null when the main view is not a MainComponent.
    if (auto* manager = GetMidiGuiManager())
        manager->SetNotificationClient (GetMidiActivity (mainContent->GetMainView()));

    playingContent = std::make_unique<PlayingContentComponent>();

    // The content's commands and then the application's are registered with the same manager.
    commandManager->registerAllCommandsForTarget (mainContent.get());

    if (auto* application = juce::JUCEApplication::getInstance())
        commandManager->registerAllCommandsForTarget (application);

    addKeyListener (commandManager->getKeyMappings());

    // On a 1920 by 1080 display this gives 1840 by 1035; on small screens the 800 by 600 floor
    // applies.
    centreWithSize (juce::jmax (monitor.getWidth() * 23 / 24, 800), juce::jmax (monitor.getHeight() * 23 / 24, 600));

    // The window does not own the content, which stays in mainContent. DestroyContent detaches it
    // from the window before deleting it.
    setContentNonOwned (mainContent.get(), false);
    setMenuBar (mainContent.get());
    mainContent->setApplicationCommandManagerToWatch (commandManager.get());

    if (userSettings != nullptr)
    {
        // A stored window state, when there is one, overrides the centred size set above.
        const auto state = userSettings->getValue (GetWindowStateKey());
        userSettings->setValue (GetWindowStateKey(), state);
        restoreWindowStateFromString (state);
    }

    // The window shows before the device opens, so that a device error comes up over it.
    setVisible (true);

    // From here on, the host reports device errors and status through this window; Start then runs
    // the device.
    mainAudio.SetView (this);
    mainAudio.Start();
    UpdateEffectButtons (mainContent->GetMainView());

    mainContent->grabKeyboardFocus();
}

void MainAppWindow::SaveState()
{
    mainAudio.SaveDeviceState();
    SaveWindowState();
}

void MainAppWindow::SaveWindowState()
{
    // Nothing is written before the first content build or without a settings file, so a window
    // that quit on memory failure leaves the stored state untouched.
    if (contentBuilt && userSettings != nullptr)
        userSettings->setValue (GetWindowStateKey(), getWindowStateAsString());
}

void MainAppWindow::CloseAudioDevice (int waitMs) { mainAudio.Stop (waitMs); }

void MainAppWindow::DestroyContent()
{
    // The device stops before anything it drives is torn down.
    mainAudio.Stop();

    auto* manager = GetMidiGuiManager();

    if (manager != nullptr)
        manager->SetNotificationClient (nullptr);

    // Saved while the window still has its content and bounds.
    SaveWindowState();

    setMenuBar (nullptr);
    // The menu bar and the content are detached from the window before the components they point
    // to are deleted.
    clearContentComponent();
    playingContent.reset();
    mainContent.reset();
    looperGuiSide.reset();

    // The notice is cleared only after the content is gone, and the looper is destroyed last,
    // after its GUI side.
    if (manager != nullptr)
        manager->SetDisabledMessageClient (nullptr);

    mainAudio.SetView (nullptr);
    mainAudio.DestroyLooper();
}

void MainAppWindow::RebuildContent()
{
    // The log window is rebuilt as well, because deleting the main content also deletes it through
    // MainContentComponent's destructor.
    DestroyContent();
    CreateContent();
    CreateMidiLogWindow();
}

//==============================================================================
void MainAppWindow::UsePlayingMenuBar() { setMenuBar (playingContent.get()); }

void MainAppWindow::UseMainMenuBar() { setMenuBar (mainContent.get()); }

void MainAppWindow::ShowMidiLogWindow()
{
    if (midiLogWindow == nullptr)
        return;

    midiLogWindow->setVisible (true);
    midiLogWindow->toFront (true);
}

void MainAppWindow::HideMidiLogWindow()
{
    if (midiLogWindow != nullptr)
        midiLogWindow->setVisible (false);
}

void MainAppWindow::DeleteMidiLogWindow() { midiLogWindow.reset(); }

MidiCommands::MidiGuiManager* MainAppWindow::GetMidiGuiManager() noexcept
{
    // The manager belongs to the audio device and may be null.
    return mainAudio.GetAudioDevice().GetMidiGuiManager();
}

//==============================================================================
void MainAppWindow::closeButtonPressed()
{
    // Any answer but yes keeps the window open. On yes, the window hides before the quit request
    // runs.
    if (Dialogs::Ask (GetQuitQuestionText()) != Dialogs::yes)
        return;

    setVisible (false);
    QuitAtUsersRequest();
}

void MainAppWindow::resized()
{
    juce::DocumentWindow::resized();
    // The base class lays out the content first; then KeepMinimumSize may resize again, with
    // enforcingLimits blocking re-entry.
    KeepMinimumSize (*this, enforcingLimits);
}

void MainAppWindow::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Only changes of the plugin list are stored, and only when a settings file exists.
    if (source != &knownPlugins || userSettings == nullptr)
        return;

    // If the list yields no XML, the stored entry stays as it was, but the file is still saved
    // when it needs it.
    if (auto xml = knownPlugins.createXml())
        userSettings->setValue (GetPluginListKey(), xml.get());

    userSettings->SaveIfNeeded();
}

AudioHostView* MainAppWindow::GetViewOfContent() const
{
    // Returns null before the content exists or when the main view is not an AudioHostView. The
    // status and button calls then do nothing.
    return mainContent != nullptr ? dynamic_cast<AudioHostView*> (mainContent->GetMainView()) : nullptr;
}

void MainAppWindow::ShowDeviceError (const juce::String& title, const juce::String& message)
{
    // The title is kept so that CloseDeviceError can close the box by it. The device advice is
    // appended on a new line.
    deviceErrorTitle = title;
    Dialogs::Message (title, message + "\n" + deviceAdvice.ToString());
}

void MainAppWindow::CloseDeviceError() { Dialogs::CloseMessageBox (deviceErrorTitle); }

void MainAppWindow::SetDeviceStatus (const juce::String& text)
{
    if (auto* view = GetViewOfContent())
        view->SetDeviceStatus (text);
}

void MainAppWindow::ResetToMainButtons()
{
    if (auto* view = GetViewOfContent())
        view->ResetToMainButtons();
}

//==============================================================================
void MainAppWindow::LearnHooks::LearnCommandFromMidiLog (MidiCommands::CommandListener& listener)
{
    // Each hook passes the listener's address to the matching MainContentComponent static, which
    // sets the log's learn target and then opens the log.
    MainContentComponent::LearnCommandFromMidiLog (&listener);
}

void MainAppWindow::LearnHooks::LearnControlChangeFromMidiLog (MidiCommands::ControlChangeListener& listener)
{
    MainContentComponent::LearnControlChangeFromMidiLog (&listener);
}

void MainAppWindow::LearnHooks::LearnToggleFromMidiLog (MidiCommands::ToggleListener& listener)
{
    MainContentComponent::LearnToggleFromMidiLog (&listener);
}
} // namespace Work
