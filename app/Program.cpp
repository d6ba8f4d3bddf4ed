/*
 * Brings the program up and answers two questions about its surroundings: where the help lies and
 * whether a display can be opened. RunProgram makes the application object, paints the splash,
 * creates the engine and all windows, then stays in the message loop until the program ends. An
 * exception thrown after the application object exists is shown to the user, and the result is
 * still 0.
 */
#include "app/Program.h"

#include <stdlib.h>

#include <filesystem>

#include "app/AboutFrm.h"
#include "app/ConfigAutomationFrm.h"
#include "app/EngineModule.h"
#include "app/ExportAsWaveFrm.h"
#include "app/HelpContexts.h"
#include "app/InitialHelpFrm.h"
#include "app/MainFrm.h"
#include "app/PresetMenuFrm.h"
#include "app/ProgressFrm.h"
#include "app/QuickMapMIDIFrm.h"
#include "app/SelectDirectoryFrm.h"
#include "app/SetValueFrm.h"
#include "app/SettingsFrm2.h"
#include "app/SplashFrm.h"
#include "app/UnknownContraptionsFrm.h"
#include "platform/forms/Forms.h"

namespace sw {

std::string HelpFileFor(const std::string& executable) {
    auto slash = executable.rfind('/');
    return (slash == std::string::npos ? std::string() : executable.substr(0, slash + 1)) + kHelpFolder + "/" +
           kHelpContentsPage;
}

bool DisplayAvailable(std::string& why) {
    auto env = [](const char* name) {
        const char* v = getenv(name);
        return std::string(v ? v : "");
    };
    const std::string qpa = env("QT_QPA_PLATFORM");
    // Anything after a colon is options for the platform plugin: "offscreen:x" gives "offscreen".
    // With the variable unset, both X11 and Wayland remain possible.
    const std::string platform = qpa.substr(0, qpa.find(':'));
    const bool x11 = platform.empty() || platform == "xcb";
    const bool wayland = platform.empty() || platform.rfind("wayland", 0) == 0;
    if (!x11 && !wayland) return true;  // offscreen, vnc, ...: Qt needs no display
    if (wayland && !env("WAYLAND_DISPLAY").empty()) return true;
    // With no platform named, a missing Wayland display is no failure yet: the X display is tried
    // next.
    if (!x11) {
        why = "no display (WAYLAND_DISPLAY is not set)";
        return false;
    }
    const std::string d = env("DISPLAY");
    if (d.empty()) {
        why = "no display (DISPLAY is not set)";
        return false;
    }
    // ":N" or ":N.S" is a local server with a socket; a remote one is trusted.
    if (d[0] == ':') {
        // Cuts out the display number without the screen: for ":10.0" the dot is at 3, so two
        // characters from 1 are taken and the socket is X10.
        std::string number = d.substr(1, d.find('.') == std::string::npos ? std::string::npos : d.find('.') - 1);
        std::error_code ec;
        // With the error code passed in, a failing lookup counts as a missing socket instead of
        // throwing.
        if (!std::filesystem::exists("/tmp/.X11-unix/X" + number, ec)) {
            why = "no display (nothing answers on DISPLAY " + d + ")";
            return false;
        }
    }
    return true;
}

void CreateProgramWindows(TApplication& app, plat::WaveBackend* wave, plat::MidiBackend* midi) {
    new TEngineModule(&app, wave, midi);
    app.CreateForm<TMainForm>();
    app.CreateForm<TAboutForm>();
    app.CreateForm<TProgressForm>();
    app.CreateForm<TDirectorySelectionForm>();
    app.CreateForm<TPresetMenuForm>();
    app.CreateForm<TInitialHelpForm>();
    app.CreateForm<TExportAsWaveForm>();
    app.CreateForm<TConfigAutomationForm>();
    app.CreateForm<TSetValueForm>();
    app.CreateForm<TQuickMapMIDIForm>();
    app.CreateForm<TSettingsForm>();
    app.CreateForm<TUnknownContraptionsForm>();
}

int RunProgram(int argc, char** argv) {
    TApplication app(argc, argv);
    try {
        app.SetTitle("Sablewire");
        // Drops the program's own name; an argc of 0 gives an empty list.
        TMainForm::SetArguments(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
        auto* splash = new TSplashForm(&app);
        splash->Show();
        splash->Repaint();
        // The message loop does not run until Run, so the splash has to be brought to the screen
        // here, before the windows are created.
        app.ProcessMessages();
        CreateProgramWindows(app);
        app.Run();
    } catch (const std::exception& e) {
        app.ShowException(e.what());
    } catch (...) {
        app.ShowException("An unknown error occurred.");
    }
    return 0;
}

}  // namespace sw

// Needs the application object; called before there is one, it does nothing.
void SetHelpFile() {
    if (!Application) return;
    Application->SetHelpFile(sw::HelpFileFor(TApplication::ExeName()));
    Application->SetHelpContexts(sw::HelpContextPages());
}
