#include "tests/windows/ProgramWindows.h"

#include <gtest/gtest.h>  // the main window kit's fixtures

#include <QApplication>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "app/AboutFrm.h"
#include "app/ConfigAutomationFrm.h"
#include "app/ContraptionForm.h"
#include "app/ExportAsWaveFrm.h"
#include "app/InitialHelpFrm.h"
#include "app/MainFrm.h"
#include "app/PianoNotesFrm.h"
#include "app/Program.h"
#include "app/ProgressFrm.h"
#include "app/QuickMapMIDIFrm.h"
#include "app/SelectDirectoryFrm.h"
#include "app/SetValueFrm.h"
#include "app/SettingsFrm2.h"
#include "app/SplashFrm.h"
#include "app/UnknownContraptionsFrm.h"
#include "core/document/SWDocument.h"
#include "core/patch/SWContraption.h"
#include "core/patch/SWContraptionFactory.h"
#include "core/patch/SWContraptionMaker.h"
#include "core/patch/SWIOContraptionPool.h"
#include "core/patch/SWSoundIn.h"
#include "core/patch/SWSoundOut.h"
#include "core/patch/TContraptionFormState.h"
#include "core/signal/MGPropertyTable.h"
#include "modules/ModuleMakers.h"
#include "modules/drums/SWDrums.h"
#include "modules/vst/VSTPluginMenu.h"
#include "platform/forms/Forms.h"
#include "platform/forms/HelpForm.h"
#include "platform/forms/Menus.h"
#include "tests/app/MainWindowKit.h"

namespace fit {
namespace {

// What lives as long as the run: the program's windows belong to the
// application object and go with it; their folders go with this.
struct Program : mainkit::MainWindowSurroundings {
    std::vector<std::pair<std::string, SWContraption*>> editors;

    Program() {
        std::filesystem::create_directories(tmp_.path() / "vst");
        std::filesystem::copy_file(std::string(SW_TEST_VST_DIR) + "/tv_effect.so", tmp_.path() / "vst/Test Effect.so");
        // Only the tests' own plug-in: the machine's plug-ins differ from one
        // machine to the next, and their parameter lists may scroll.
        setenv("VST_PATH", (tmp_.path() / "vst").c_str(), 1);
        // Device names as long as the ones a sound card gives.
        wave_.AddDevice(plat::WaveDirection::Output, "HDA Intel PCH: ALC892 Analog", 2);
        wave_.AddDevice(plat::WaveDirection::Input, "HDA Intel PCH: ALC892 Analog", 2);
        midi_.AddDevice("Midi Through Port-0");
        RegisterModuleMakers();
        SetPluginMenuBuilder(BuildVSTPluginMenu);
        TMainForm::SetArguments({});
        sw::CreateProgramWindows(*Application, &wave_, &midi_);
        MainForm->Show();
        QApplication::processEvents();
        // The tests' own plug-in joins the types, as the plug-in folder's do.
        TMenuItem plugins(nullptr);
        bool found = false;
        ScanVSTPluginFolders({(tmp_.path() / "vst").string()}, ".so", plugins, nullptr, found);
        SWDocument* doc = SWDocument::Instance();
        SWContraptionFactory& f = SWContraptionFactory::Instance();
        for (int i = 0; i < f.GetMakerCount(); ++i) {
            SWContraptionMaker* m = f.GetMaker(i);
            if (!m || !m->HasForm()) continue;
            if (SWContraption* c = doc->CreateContraptionByType(m->GetTypeName()))
                editors.emplace_back(m->GetTypeName(), c);
        }
        // Text as long as a user gives it: an hour-long SoundIn file for the
        // export dialog, and drum samples with long and missing names.
        if (SWSoundIn* in = SWIOContraptionPool::Instance().GetSoundIn()) {
            in->useADC.SetValue(false);
            in->fileIsGood.SetValue(true);
            in->duration.SetValue(3600000.0);
        }
        // A take it cannot record to: the SoundOut editor says why in its duration's place.
        if (SWContraption* out = ContraptionOfType("SoundOut")) {
            const std::string take = (tmp_.path() / "take.wav").string();
            std::ofstream(take) << "not a wave";
            auto* p = static_cast<SWSoundOut*>(out->GetProcessor());
            p->outputFile.SetValue(take);
            p->Reset();
        }
        if (SWContraption* drums = ContraptionOfType("Drums")) {
            auto* p = static_cast<SWDrums*>(drums->GetProcessor());
            const char* names[] = {"kits/a_very_long_kick_drum_sample_1.wav", "Bass & Snare.wav", "hat.wav", "",
                                   "WWWWWWWWWWWWWWWWWWWWWW.wav"};
            for (int v = 0; v < 5; ++v) p->file[size_t(v)].SetValue(names[v]);
        }
    }

    SWContraption* ContraptionOfType(const std::string& type) {
        for (auto& [t, c] : editors)
            if (t == type) return c;
        return nullptr;
    }
};

Program& TheProgram() {
    // Made when first needed; it ends at exit, after the application object
    // and the windows it owns, which use its devices and folders till then.
    static Program p;
    return p;
}

template <class Form>
Form* Find() {
    for (int i = 0; i < Application->ComponentCount(); ++i)
        if (auto* f = dynamic_cast<Form*>(Application->Components(i))) return f;
    return nullptr;
}

void Shown(const std::string& name, TForm& f, const WindowVisit& visit) {
    f.Show();
    QApplication::processEvents();
    visit(name, f);
    f.Hide();
    QApplication::processEvents();
}

// Visits a dialog inside the modal loop that `run` starts, then cancels it.
void Modal(const std::string& name, TForm& f, const WindowVisit& visit, const std::function<void()>& run) {
    QTimer::singleShot(0, &f, [&] {
        QApplication::processEvents();
        visit(name, f);
        f.SetModalResult(mrCancel);
    });
    run();
}

}  // namespace

void OpenProgram() { TheProgram(); }

TForm* ProgramWindow(const std::string& name) {
    TheProgram();
    return dynamic_cast<TForm*>(Application->FindComponent(name));
}

SWContraption* ContraptionOf(const std::string& type) { return TheProgram().ContraptionOfType(type); }

void ForEachWindow(const WindowVisit& visit) {
    Program& p = TheProgram();
    for (auto& [type, c] : p.editors) {
        c->ShowForm();
        QApplication::processEvents();
        if (auto* editor = dynamic_cast<TContraptionForm*>(c->GetFormState().GetForm())) {
            visit(type, *editor);
            editor->Close();
            QApplication::processEvents();
        }
    }
    // The main window with an editor in its pane.
    if (SWContraption* c = p.ContraptionOfType("SDelay")) c->ShowForm();
    QApplication::processEvents();
    visit("MainForm", *MainForm);

    auto* splash = new TSplashForm(Application);
    Shown("SplashForm", *splash, visit);
    delete splash;
    auto* notes = new TPianoNotes(Application);
    Shown("PianoNotes", *notes, visit);
    delete notes;
    Shown("AboutForm", *Find<TAboutForm>(), visit);
    Shown("InitialHelpForm", *Find<TInitialHelpForm>(), visit);
    auto* help = new THelpForm(Application);
    Shown("HelpForm", *help, visit);
    delete help;
    Shown("DirectorySelectionForm", *Find<TDirectorySelectionForm>(), visit);
    // The export dialog as it opens, then with the SoundIn file chosen (its
    // duration shows).
    TExportAsWaveForm& exporting = *Find<TExportAsWaveForm>();
    exporting.Show();
    QApplication::processEvents();
    visit("ExportAsWaveForm", exporting);
    exporting.PatternRadioButton->SetChecked(false);
    exporting.InputFileRadioButton->SetChecked(true);
    exporting.PatternRadioButtonClick();
    visit("ExportAsWaveForm/SoundIn file", exporting);
    exporting.InputFileRadioButton->SetChecked(false);
    exporting.PatternRadioButton->SetChecked(true);
    exporting.PatternRadioButtonClick();
    exporting.Hide();
    Shown("SettingsForm", *Find<TSettingsForm>(), visit);
    TProgressForm& progress = *Find<TProgressForm>();
    progress.SetCaption("Exporting Wave File...");
    progress.Start();
    QApplication::processEvents();
    visit("ProgressForm", progress);
    progress.Finish();

    SWContraption& c = *p.editors.front().second;
    MGPropertyTable& table = c.GetProcessor()->GetPropertyTable();
    Modal("SetValueForm", TSetValueForm::Instance(), visit,
          [&] { TSetValueForm::Instance().Execute(c, table.GetInfo(0), table.GetProperty(0)); });
    Modal("QuickMapMIDIForm", TQuickMapMIDIForm::Instance(), visit,
          [&] { TQuickMapMIDIForm::Instance().Execute(c, 0, table.GetInfo(0)); });
    Modal("ConfigAutomationForm", TConfigAutomationForm::Instance(), visit,
          [&] { TConfigAutomationForm::Instance().Execute(&c, 0); });
    TUnknownContraptionsForm& unknown = *Find<TUnknownContraptionsForm>();
    Modal("UnknownContraptionsForm", unknown, visit, [&] { unknown.Execute({"Theremin", "Theremin", "Vocoder"}); });
}

}  // namespace fit
