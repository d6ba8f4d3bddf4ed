// Shows a small window with a dock at its top and one at its left, toolbars in
// both, and a floating toolbar over it, then saves a picture of the screen with
// ImageMagick's import. Run it under a virtual display: tools/toolbar_shot.sh.
#include <QApplication>
#include <QProcess>
#include <QTimer>

#include <string>

#include "controls/toolbars/DockKit.h"
#include "controls/toolbars/DockKitButtons.h"
#include "controls/toolbars/DockKitToolbar.h"
#include "controls/toolbars/ToolbarGlyphs.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/Forms.h"

namespace {
TToolbarButton* Button(TForm* owner, TDockToolbar* bar, ToolGlyph glyph, const std::string& hint) {
    auto* b = new TToolbarButton(owner);
    TBitmap g;
    DrawToolGlyph(glyph, g);
    b->SetGlyph(g);
    b->SetHint(hint);
    b->SetShowHint(true);
    b->SetParent(bar);
    return b;
}

void Separator(TForm* owner, TDockToolbar* bar) { (new TToolbarSep(owner))->SetParent(bar); }

TDockToolbar* Toolbar(TForm* owner, const std::string& name, const std::string& caption) {
    auto* bar = new TDockToolbar(owner);
    bar->SetName(name);
    bar->SetCaption(caption);
    return bar;
}
}  // namespace

int main(int argc, char** argv) {
    TApplication app(argc, argv, plat::AppSetup::Tests);
    const std::string out = argc > 1 ? argv[1] : "toolbars.png";

    auto* form = new TForm(&app);
    form->SetCaption("Docking toolbars");
    form->SetBounds(40, 40, 560, 320);
    form->BeginLoading();
    auto* top = new TDock(form);
    top->SetName("TopDock");
    top->SetParent(form);
    top->SetBoundLines(BoundSet(blTop) | BoundSet(blBottom));
    auto* left = new TDock(form);
    left->SetName("LeftDock");
    left->SetParent(form);
    left->SetPosition(dpLeft);
    auto* pane = new TPanel(form);
    pane->SetParent(form);
    pane->SetAlign(alClient);
    pane->SetBevelOuter(bvLowered);
    pane->SetColor(clAppWorkSpace);

    TDockToolbar* standard = Toolbar(form, "StandardToolbar", "Standard");
    Button(form, standard, ToolGlyph::New, "New");
    Button(form, standard, ToolGlyph::Open, "Open");
    Button(form, standard, ToolGlyph::Save, "Save");
    Separator(form, standard);
    Button(form, standard, ToolGlyph::Cut, "Cut");
    Button(form, standard, ToolGlyph::Copy, "Copy");
    Button(form, standard, ToolGlyph::Paste, "Paste");
    Separator(form, standard);
    Button(form, standard, ToolGlyph::Undo, "Undo")->SetEnabled(false);
    Button(form, standard, ToolGlyph::Redo, "Redo")->SetEnabled(false);
    standard->SetDockedTo(top);

    TDockToolbar* transport = Toolbar(form, "TransportToolbar", "Transport");
    Button(form, transport, ToolGlyph::PlayFromStart, "Play From Start");
    TToolbarButton* play = Button(form, transport, ToolGlyph::Play, "Play");
    play->SetGroupIndex(1);
    play->SetAllowAllUp(true);
    Button(form, transport, ToolGlyph::Stop, "Stop");
    Button(form, transport, ToolGlyph::Record, "Record")->SetEnabled(false);
    Separator(form, transport);
    Button(form, transport, ToolGlyph::GoToStart, "Go to Start");
    Button(form, transport, ToolGlyph::GoToEnd, "Go to End");
    transport->SetDockPos(209);
    transport->SetDockedTo(top);

    TDockToolbar* audio = Toolbar(form, "AudioToolbar", "Audio");
    TToolbarButton* enable = Button(form, audio, ToolGlyph::EnableAudio, "Enable Audio");
    enable->SetGroupIndex(4);
    enable->SetAllowAllUp(true);
    Button(form, audio, ToolGlyph::EnableMidi, "Enable MIDI Controllers");
    Separator(form, audio);
    Button(form, audio, ToolGlyph::Tempo, "Tempo");
    audio->SetDockedTo(left);

    // Floating, wrapped into two rows with a line between them.
    TDockToolbar* loop = Toolbar(form, "LoopToolbar", "Loop and Edit");
    Button(form, loop, ToolGlyph::Loop, "Loop");
    Button(form, loop, ToolGlyph::Record, "Record");
    Button(form, loop, ToolGlyph::Stop, "Stop");
    Separator(form, loop);
    Button(form, loop, ToolGlyph::Cut, "Cut");
    Button(form, loop, ToolGlyph::Copy, "Copy");
    Button(form, loop, ToolGlyph::Paste, "Paste");
    form->EndLoading();

    form->Show();
    QApplication::setActiveWindow(form);
    play->SetDown(true);
    enable->SetDown(true);
    loop->FloatRightX = 80;
    loop->SetFloatPos({330, 190});
    loop->SetParent(form);

    // The mouse over the Save button shows its hot edge.
    TControl* save = standard->Controls(2);
    save->SimulateMouse(QEvent::MouseMove, mbLeft, 0, 8, 8);

    QTimer::singleShot(800, [&] {
        int rc = QProcess::execute("import", {"-window", "root", QString::fromStdString(out)});
        QCoreApplication::exit(rc);
    });
    return QApplication::exec();
}
