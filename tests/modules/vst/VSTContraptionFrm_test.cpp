// The plug-in editor opened in a properties pane: the grid of parameters with
// its slider and popup, sends to the plug-in, automation shown, and the
// plug-in's own editor, embedded where that can be done and always told when
// it closes.
#include <gtest/gtest.h>

#include <QPointer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <utility>

#include "app/ExportRenderer.h"
#include "controls/KWDWSlider.h"
#include "modules/ModuleMakers.h"
#include "modules/vst/VSTContraptionFrm.h"
#include "modules/vst/VSTHost.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/Labels.h"
#include "platform/forms/StringGrid.h"
#include "tests/app/EditorFixture.h"
#include "tests/platform/WaitUntil.h"
#include "tests/modules/vst/VstTestKit.h"

using namespace edtest;
using namespace vsttest;

namespace {

class VSTFormTest : public EditorFixture {
protected:
    // A contraption of a test plug-in and its log.
    SWContraption* Make(const std::string& variant) {
        path = folder.Add(variant, "Plug.so");
        scanned.Scan(folder.Path());
        SWContraption* c = doc->CreateContraptionByType("Plug");
        log = std::make_unique<PluginLog>(path);
        return c;
    }
    TVSTContraptionForm* Open(SWContraption* c) { return OpenAs<TVSTContraptionForm>(c); }
    void PressCell(TStringGrid* g, TMouseButton b, int col, int row) {
        TRect r = g->CellRect(col, row);
        Press(g, b, r.Left + 3, r.Top + 3);
        Release(g, b, r.Left + 3, r.Top + 3);
    }

    ScannedMakers scanned;
    PluginFolder folder;
    plat::QueuedPosting posting;
    plat::ScopedPosting usePosting{posting};
    std::string path;
    std::unique_ptr<PluginLog> log;
};

}  // namespace

TEST_F(VSTFormTest, GridOfEveryParameter) {
    SWContraption* c = Make("manyio");
    ASSERT_NE(c, nullptr);
    MarkSaved();
    TVSTContraptionForm* e = Open(c);
    ASSERT_NE(e, nullptr);
    EXPECT_FALSE(e->ShowsPluginEditor());
    EXPECT_EQ(e->NameLabel->Caption(), "Name");
    EXPECT_EQ(e->ValueLabel->Caption(), "Value");
    EXPECT_EQ(e->LabelLabel->Caption(), "Label");
    EXPECT_GE(e->ClientWidth(), 226) << "the form's 226 x 208, on the grid";
    EXPECT_LT(e->ClientWidth(), 236);
    EXPECT_GE(e->ClientHeight(), 208);
    EXPECT_EQ(e->Panel1->Align(), alClient);
    TStringGrid* g = e->ParametersGrid;
    ASSERT_EQ(g->RowCount(), 20);
    EXPECT_EQ(g->ColCount(), 3);
    EXPECT_EQ(g->ColWidths(0), 55);
    EXPECT_EQ(g->ColWidths(1), 55);
    EXPECT_EQ(g->ColWidths(2), 68);
    EXPECT_EQ(g->DefaultRowHeight(), 15);
    EXPECT_TRUE(g->IsScrollBarVisible()) << "20 rows do not fit";
    struct {
        int row;
        const char *name, *value, *label;
    } rows[] = {{0, "LowCutF", "0.048", "%"}, {1, "Gain", "0.500", "dB"}, {2, "Mix", "0.250", "%"},
                {19, "Param 19", "0.952", "%"}};
    for (auto r : rows) {
        EXPECT_EQ(g->Cells(0, r.row), r.name) << r.row;
        EXPECT_EQ(g->Cells(1, r.row), r.value) << r.row;
        EXPECT_EQ(g->Cells(2, r.row), r.label) << r.row;
    }
    EXPECT_NEAR(e->ValueSlider->Value(), 1.0 / 21.0, 1e-6) << "the first parameter";
    EXPECT_EQ(e->ValueSlider->Max(), 1.0);
    EXPECT_FALSE(doc->IsModified()) << "opening is no edit";
    EXPECT_TRUE(log->Lines("#1 set").empty()) << "nothing sent by opening";

    // A row selected shows its parameter on the slider.
    PressCell(g, mbLeft, 0, 1);
    EXPECT_EQ(g->Row(), 1);
    EXPECT_DOUBLE_EQ(e->ValueSlider->Value(), 0.5);

    // The slider sets it and the plug-in gets it at once.
    log->Clear();
    DragVertically(e->ValueSlider, 12, 68, 30);
    VSTSignalProcessor* p = Processor(c);
    const double v = p->GetParameter(1)->GetValue();
    EXPECT_GT(v, 0.5);
    EXPECT_DOUBLE_EQ(v, e->ValueSlider->Value());
    EXPECT_FALSE(p->GetParameter(1)->IsChanged()) << "already sent";
    ASSERT_FALSE(log->Lines("#1 set 1 ").empty());
    EXPECT_EQ(log->Lines("#1 set").back().rfind("#1 set 1 ", 0), 0u);
    char shown[16];
    std::snprintf(shown, sizeof shown, "%.3f", double(float(v)));
    EXPECT_EQ(g->Cells(1, 1), shown);
    EXPECT_EQ(e->PresetButton->Caption(), "--");
    EXPECT_TRUE(doc->IsModified());

    // The last rows are reached by scrolling.
    g->SetRow(19);
    EXPECT_GT(g->TopRow(), 0);
    EXPECT_FALSE(g->CellRect(0, 19).IsEmpty());
}

// A change from outside the editor (Set Value, a MIDI controller, a preset
// recall) is sent to the plug-in and shown.
TEST_F(VSTFormTest, ChangesFromOutsideAreSentAndShown) {
    SWContraption* c = Make("effect");
    TVSTContraptionForm* e = Open(c);
    VSTSignalProcessor* p = Processor(c);
    TStringGrid* g = e->ParametersGrid;
    log->Clear();
    p->GetParameter(2)->SetValue(0.875);
    c->NotifyPropertyChanged(*p->GetParameter(2), true);
    EXPECT_EQ(log->Lines("#1 set"), (std::vector<std::string>{"#1 set 2 0.875"}));
    EXPECT_FALSE(p->GetParameter(2)->IsChanged());
    EXPECT_EQ(g->Cells(1, 2), "0.875");

    // A preset recall, with the recalled row selected: the slider follows.
    c->StorePreset(0);
    PressCell(g, mbLeft, 1, 2);
    p->GetParameter(2)->SetValue(0.125);
    c->ClearCurrentPreset();
    e->UpdateAllControls(true);
    EXPECT_DOUBLE_EQ(e->ValueSlider->Value(), 0.125);
    log->Clear();
    c->RecallPreset(0);
    c->RefreshForm();
    std::vector<std::string> sent = log->Lines("#1 set");
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(sent, (std::vector<std::string>{"#1 set 0 0.25", "#1 set 1 0.5", "#1 set 2 0.875"}))
        << "a recall sets every value";
    EXPECT_DOUBLE_EQ(e->ValueSlider->Value(), 0.875);
    EXPECT_EQ(g->Cells(1, 2), "0.875");
    EXPECT_EQ(e->PresetButton->Caption(), "1");

    // The plug-in's own change on this thread: shown once the plug-in has
    // returned, and no preset is current any more.
    log->AutomateNow(0, 0.5f);
    EXPECT_EQ(e->PresetButton->Caption(), "1");
    posting.RunPending();
    EXPECT_DOUBLE_EQ(p->GetParameter(0)->GetValue(), 0.5);
    EXPECT_EQ(g->Cells(1, 0), "0.500");
    EXPECT_EQ(e->PresetButton->Caption(), "--");
    // From processing: shown at the next check of the user-interface thread.
    c->StorePreset(1);
    log->AutomateInNextProcess(1, 0.25f);
    p->Process();
    EXPECT_EQ(c->GetCurrentPreset(), 1);
    vsthost::ApplyPendingAutomation();
    EXPECT_EQ(g->Cells(1, 1), "0.250");
    EXPECT_EQ(c->GetCurrentPreset(), -1);
    EXPECT_EQ(e->PresetButton->Caption(), "--");
}

// During an export (its progress window pumps the messages, so the editor
// and the controllers' refresh run), the slider and a change from outside go
// to the export's instance at its next block, and to the instance that plays
// only at its first block after the export: no value reaches it meanwhile.
TEST_F(VSTFormTest, DuringAnExportTheEditorLeavesTheInstanceThatPlaysAlone) {
    RegisterModuleMakers();
    SWContraption* c = Make("effect");
    SWContraption* out = doc->CreateContraptionByType("SoundOut");
    ASSERT_TRUE(c && out);
    for (int side = 0; side < 2; ++side) ASSERT_TRUE(doc->Connect(*c, side, *out, side));
    TVSTContraptionForm* e = Open(c);
    VSTSignalProcessor* p = Processor(c);
    TStringGrid* g = e->ParametersGrid;
    PressCell(g, mbLeft, 0, 1);
    ASSERT_EQ(g->Row(), 1);

    struct Observer : SWExportRenderer::Observer {
        std::function<void()> atFirstStep;
        void Step(double) override {
            if (auto act = std::exchange(atFirstStep, nullptr)) act();
        }
    } observer;
    double slid = 0.0;
    std::vector<std::string> duringExport;
    observer.atFirstStep = [&] {
        DragVertically(e->ValueSlider, 12, 68, 30);
        slid = p->GetParameter(1)->GetValue();
        p->GetParameter(2)->SetValue(0.875);
        c->NotifyPropertyChanged(*p->GetParameter(2), true);
        duringExport = log->Lines("#1 set");
    };
    log->Clear();
    ASSERT_EQ(SWExportRenderer::Run(*doc, tmp.Path("export.wav"), 0, 3 * SWExportRenderer::kChunkFrames, false,
                                    observer),
              SWExportRenderer::Outcome::Written);
    ASSERT_GT(slid, 0.5) << "the slider moved";
    EXPECT_TRUE(duringExport.empty()) << "nothing reached the instance that plays";
    EXPECT_TRUE(log->Lines("#1 set").empty());
    char slidText[32];
    std::snprintf(slidText, sizeof slidText, "set 1 %.9g", double(float(slid)));
    const std::vector<std::string> exported = log->Lines("#2 ");
    auto sent = [&](const std::string& call) {
        return std::count(exported.begin(), exported.end(), "#2 " + call);
    };
    EXPECT_EQ(sent(slidText), 1) << "the export's instance got the slider's value";
    EXPECT_EQ(sent("set 2 0.875"), 1);

    doc->ProcessBlock();
    EXPECT_EQ(log->Lines("#1 set"), (std::vector<std::string>{std::string("#1 ") + slidText, "#1 set 2 0.875"}))
        << "the instance that plays gets both at its next block";
}

// A right press on a row opens the parameter popup for its parameter; below
// the last row, or without parameters, nothing opens.
TEST_F(VSTFormTest, RightPressOpensTheParameterPopup) {
    SWContraption* c = Make("effect");
    TVSTContraptionForm* e = Open(c);
    TStringGrid* g = e->ParametersGrid;
    int popups = 0;
    {
        plat::ScopedMenuPresenter count([&](TPopupMenu&, int, int) -> TMenuItem* {
            ++popups;
            return nullptr;
        });
        const TRect last = g->CellRect(0, 2);
        Press(g, mbRight, 5, last.Bottom + 20);
        Release(g, mbRight, 5, last.Bottom + 20);
        EXPECT_EQ(popups, 0);
    }
    int mapped = -1;
    auto previous = TContraptionForm::QuickMapMidi;
    TContraptionForm::QuickMapMidi = [&](SWContraption&, int index, const MGPropertyInfo&) { mapped = index; };
    plat::ScopedMenuPresenter choose([&](TPopupMenu& menu, int, int) -> TMenuItem* {
        ++popups;
        for (int i = 0; i < menu.Items().Count(); ++i)
            if (menu.Items().Items(i)->Caption() == "Quick-map MIDI Controller...") return menu.Items().Items(i);
        return nullptr;
    });
    PressCell(g, mbRight, 2, 2);
    TContraptionForm::QuickMapMidi = previous;
    EXPECT_EQ(popups, 1);
    EXPECT_EQ(mapped, 2) << "the row's parameter";
}

TEST_F(VSTFormTest, APluginWithoutParameters) {
    SWContraption* c = Make("noparams");
    TVSTContraptionForm* e = Open(c);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->ParametersGrid->RowCount(), 1);
    EXPECT_EQ(e->ParametersGrid->Cells(0, 0), "");
    EXPECT_FALSE(e->ValueSlider->Enabled());
    int popups = 0;
    plat::ScopedMenuPresenter count([&](TPopupMenu&, int, int) -> TMenuItem* {
        ++popups;
        return nullptr;
    });
    PressCell(e->ParametersGrid, mbRight, 0, 0);
    EXPECT_EQ(popups, 0);
    e->UpdateAllControls(true);
    EXPECT_TRUE(log->Lines("#1 set").empty());
}

// The plug-in's own editor, embedded: opened once in the panel, sized to its
// rectangle, idled, sent what a refresh changed, and closed however the form
// goes.
TEST_F(VSTFormTest, ThePluginsOwnEditor) {
    TVSTContraptionForm::ScopedEmbedding x11(true);
    SWContraption* c = Make("editor");
    VSTSignalProcessor* p = Processor(c);
    log->Clear();
    TVSTContraptionForm* e = Open(c);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->ShowsPluginEditor());
    EXPECT_TRUE(e->IsPluginEditorOpen());
    EXPECT_EQ(log->Lines(), (std::vector<std::string>{"#1 disp 13 0 0 0", "#1 disp 14 0 parent", "#1 disp 13 0 0 0"}))
        << "the rectangle asked again after opening, since it was empty before";
    EXPECT_GE(e->ClientWidth(), 200);
    EXPECT_GE(e->ClientHeight(), 17 + 100);
    EXPECT_FALSE(e->ParametersGrid->Visible());
    EXPECT_FALSE(e->ValueSlider->Visible());
    EXPECT_TRUE(e->IdleTimer->Enabled());
    EXPECT_EQ(p->GetEditor(), e);
    e->Hide();
    e->Show();
    EXPECT_TRUE(log->Lines("#1 disp 14").size() == 1) << "showing again opens nothing";

    // A refresh sends what changed, so the plug-in's editor shows it.
    log->Clear();
    p->GetParameter(1)->SetValue(0.75);
    e->UpdateAllControls(true);
    EXPECT_EQ(log->Lines(), (std::vector<std::string>{"#1 set 1 0.75"}));

    // The user moves a parameter in the plug-in's editor, which tells the host
    // the value it shows (-4.5 dB): at the editor's next idle call the
    // property takes the plug-in's own value, and no preset is current.
    c->StorePreset(0);
    log->AutomateInNextIdle(1, 0.40625f);
    EXPECT_TRUE(testkit::WaitUntil([&] {
        QApplication::processEvents();
        posting.RunPending();
        return p->GetParameter(1)->GetValue() != 0.75;
    }));
    EXPECT_EQ(log->Lines("#1 host"), (std::vector<std::string>{"#1 host 0 1 -4.5 -> 0"}));
    EXPECT_DOUBLE_EQ(p->GetParameter(1)->GetValue(), 0.40625);
    EXPECT_EQ(c->GetCurrentPreset(), -1);
    EXPECT_EQ(e->PresetButton->Caption(), "--");
    EXPECT_NE(doc->WriteToString().find("\tPlug\tPlug_1\t{ 0.25, 0.40625, 0.25 }\t"), std::string::npos);

    // Closed by the user: once; opened again: again.
    log->Clear();
    QPointer<QWidget> alive(e);
    ClickOn(e->CloseButton);
    QApplication::processEvents();
    EXPECT_FALSE(alive);
    EXPECT_EQ(log->Lines(), (std::vector<std::string>{"#1 disp 15 0 0 0"}));
    EXPECT_EQ(p->GetEditor(), nullptr);
    log->Clear();
    e = Open(c);
    EXPECT_EQ(log->Lines("#1 disp 14"), (std::vector<std::string>{"#1 disp 14 0 parent"}));

    // Destroyed with its contraption: the editor closes before the plug-in.
    log->Clear();
    doc->DeleteContraption(c);
    EXPECT_EQ(log->Lines(), (std::vector<std::string>{"#1 disp 15 0 0 0", "#1 disp 1 0 0 0"}));

    // And with the document.
    SWContraption* d = doc->CreateContraptionByType("Plug");
    Open(d);
    log->Clear();
    delete doc;
    doc = SWDocument::CreateInstance(dialogs, nullptr);
    EXPECT_EQ(log->Lines(), (std::vector<std::string>{"#2 disp 15 0 0 0", "#2 disp 1 0 0 0"}));

    // A library whose editor was opened stays loaded when its maker goes:
    // the editor may have left a toolkit of its own running.
    log.reset();
    ReleaseVSTPluginMakers();
    EXPECT_TRUE(PluginLog(path).Loaded());
}

// Where no plug-in window can be embedded, the grid stands in.
TEST_F(VSTFormTest, WithoutX11TheGridStandsIn) {
    TVSTContraptionForm::ScopedEmbedding offscreen(false);
    SWContraption* c = Make("editor");
    log->Clear();
    TVSTContraptionForm* e = Open(c);
    EXPECT_FALSE(e->ShowsPluginEditor());
    EXPECT_TRUE(e->ParametersGrid->Visible());
    EXPECT_EQ(e->ParametersGrid->Cells(0, 1), "Gain");
    EXPECT_TRUE(log->Lines("#1 disp 13").empty());
    EXPECT_TRUE(log->Lines("#1 disp 14").empty());
    doc->DeleteContraption(c);
    EXPECT_TRUE(log->Lines("#1 disp 15").empty()) << "nothing was opened";
    log.reset();
    ReleaseVSTPluginMakers();
    EXPECT_FALSE(PluginLog(path).Loaded()) << "unloaded: its editor never opened";
}
