// Every window's text fits its controls in the program's face: the main
// window, the editor of every registered type and every dialog. And the
// check does see a control made too narrow, in every one of them.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "controls/KWDWKnob.h"
#include "controls/KWNumberEdit.h"
#include "core/patch/SWContraptionFactory.h"
#include "core/patch/SWContraptionMaker.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/FormResource.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Labels.h"
#include "platform/forms/SpeedButton.h"
#include "tests/windows/ProgramWindows.h"
#include "tests/windows/TextFit.h"

namespace {

// The first control that shows text, depth first among the visible ones.
TControl* FirstWithText(TWinControl& w) {
    for (int i = 0; i < w.ControlCount(); ++i) {
        TControl* c = w.Controls(i);
        if (!c->Visible()) continue;
        if (dynamic_cast<KWNumberEdit*>(c) || dynamic_cast<TComboBox*>(c)) return c;
        if ((dynamic_cast<TLabel*>(c) || dynamic_cast<TButton*>(c) || dynamic_cast<TButtonControl*>(c)) &&
            !c->Caption().empty())
            return c;
        if (auto* inner = dynamic_cast<TWinControl*>(c))
            if (TControl* found = FirstWithText(*inner)) return found;
    }
    return nullptr;
}

}  // namespace

TEST(TextFit, EveryWindowsTextFitsItsControls) {
    std::vector<fit::Misfit> misfits;
    std::set<std::string> windows;
    fit::ForEachWindow([&](const std::string& name, TForm& window) {
        windows.insert(name);
        std::vector<fit::Misfit> found = fit::Check(window, name);
        misfits.insert(misfits.end(), found.begin(), found.end());
    });
    EXPECT_TRUE(misfits.empty()) << misfits.size() << " controls do not fit:\n" << fit::Describe(misfits);

    SWContraptionFactory& f = SWContraptionFactory::Instance();
    int plugins = 0;
    for (int i = 0; i < f.GetMakerCount(); ++i)
        if (SWContraptionMaker* m = f.GetMaker(i); m && m->HasForm()) {
            EXPECT_TRUE(windows.count(m->GetTypeName())) << m->GetTypeName() << "'s editor was not checked";
            plugins += m->GetTypeName() == "Test_Effect";
        }
    EXPECT_EQ(plugins, 1) << "the plug-in's editor is among them";
    for (const char* dialog : {"MainForm", "SettingsForm", "ExportAsWaveForm", "SetValueForm", "QuickMapMIDIForm",
                               "ConfigAutomationForm", "UnknownContraptionsForm", "InitialHelpForm", "AboutForm",
                               "PianoNotes", "ProgressForm", "DirectorySelectionForm"})
        EXPECT_TRUE(windows.count(dialog)) << dialog;
}

TEST(TextFit, AControlMadeTooNarrowIsListedInEveryWindow) {
    std::set<std::string> seen;
    fit::ForEachWindow([&](const std::string& name, TForm& window) {
        TControl* c = FirstWithText(window);
        if (!c) return;  // a picture alone (the splash)
        seen.insert(name);
        auto* label = dynamic_cast<TLabel*>(c);
        const bool autoSize = label && label->AutoSize();
        if (label) label->SetAutoSize(false);
        const TRect was = c->BoundsRect();
        c->SetBounds(was.Left, was.Top, 4, was.Height());
        std::vector<fit::Misfit> found = fit::Check(window, name);
        c->SetBoundsRect(was);
        if (label) label->SetAutoSize(autoSize);
        bool listed = false;
        for (const fit::Misfit& m : found) listed |= m.which == c;
        EXPECT_TRUE(listed) << name << " / " << c->Name() << " narrowed to 4 px is not listed:\n"
                            << fit::Describe(found);
    });
    EXPECT_GE(seen.size(), 40u);
}

// What a glance shows and the advances alone do not: the tail of a 'y' on a
// knob's dial, brackets below a short label's bottom, a label under a speed
// button and a label's box over a dial.
TEST(TextFit, InkButtonsAndDialsCount) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 300, 200);
    using formres::Add;
    auto* tail = Add<TLabel>(&form, "Tail", 88, 29, 0, 0);
    tail->SetCaption("Wet/Dry mix");
    auto* knob = Add<KWDWKnob>(&form, "Knob", 100, 40, 35, 35);
    auto* cover = Add<TLabel>(&form, "Cover", 126, 40, 0, 0);
    cover->SetCaption("Bw");
    auto* brackets = Add<TLabel>(&form, "Brackets", 10, 120, 100, 11);
    brackets->SetAutoSize(false);
    brackets->SetCaption("duration: 1.00 (sec)");
    auto* sec = Add<TLabel>(&form, "Sec", 200, 120, 0, 0);
    sec->SetCaption("(sec)");
    Add<TSpeedButton>(&form, "Button", 218, 117, 21, 20);
    form.Show();
    auto reasons = [&] {
        std::map<std::string, std::string> why;
        for (const fit::Misfit& m : fit::Check(form, "form")) why[m.control] += m.why + "; ";
        return why;
    };
    std::map<std::string, std::string> why = reasons();
    EXPECT_NE(why["Tail"].find("runs under Knob"), std::string::npos) << why["Tail"];
    EXPECT_NE(why["Cover"].find("covers the dial of Knob"), std::string::npos) << why["Cover"];
    EXPECT_NE(why["Brackets"].find("height"), std::string::npos) << why["Brackets"];
    EXPECT_NE(why["Sec"].find("runs under Button"), std::string::npos) << why["Sec"];

    // Moved clear, each fits.
    knob->SetTop(42);
    cover->SetLeft(160);
    brackets->SetHeight(12);
    sec->SetLeft(190);
    EXPECT_TRUE(reasons().empty()) << fit::Describe(fit::Check(form, "form"));
}
