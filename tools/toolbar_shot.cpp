// Shows a small window with a dock at its top and one at its left, toolbars in
// both, and a floating toolbar over it, then saves a picture of the screen with
// ImageMagick's import. Run it under a virtual display: tools/toolbar_shot.sh.
#include <QApplication>
#include <QProcess>
#include <QTimer>

#include <string>
#include <vector>

#include "controls/toolbars/DockKit.h"
#include "controls/toolbars/DockKitButtons.h"
#include "controls/toolbars/DockKitToolbar.h"
#include "controls/toolbars/ToolbarGlyphs.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/Forms.h"

namespace {
// A button with its glyph, or a separator where the hint is null.
struct Item {
    ToolGlyph glyph;
    const char* hint;
};
// The glyph here is only a filler: Toolbar tests the hint first and never draws the glyph of an
// item whose hint is null.
constexpr Item kSeparator{ToolGlyph::New, nullptr};

// A toolbar holding the items; its buttons in order.
std::vector<TToolbarButton*> Toolbar(TForm* owner, const std::string& name, const std::string& caption,
                                     std::initializer_list<Item> items, TDockToolbar*& bar) {
    // The caller's pointer receives the new bar through the reference, while the return value
    // carries only the buttons. Docking or floating the bar is left to the caller.
    bar = new TDockToolbar(owner);
    bar->SetName(name);
    bar->SetCaption(caption);
    std::vector<TToolbarButton*> buttons;
    for (const Item& it : items) {
        // A separator goes into the bar but not into the returned vector, so indices count buttons
        // only. In New, Open, Save, separator, Cut, the Cut button is at index 3, not 4.
        if (!it.hint) {
            (new TToolbarSep(owner))->SetParent(bar);
            continue;
        }
        auto* b = new TToolbarButton(owner);
        TBitmap g;
        DrawToolGlyph(it.glyph, g);
        b->SetGlyph(g);
        b->SetHint(it.hint);
        b->SetShowHint(true);
        b->SetParent(bar);
        buttons.push_back(b);
    }
    return buttons;
}
}  // namespace

int main(int argc, char** argv) {
    TApplication app(argc, argv, plat::AppSetup::Tests);
    // The path is handed to import as it stands, so a relative one is resolved against the working
    // directory.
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

    TDockToolbar *standard, *transport, *audio, *loop;
    auto edit = Toolbar(form, "StandardToolbar", "Standard",
                        {{ToolGlyph::New, "New"}, {ToolGlyph::Open, "Open"}, {ToolGlyph::Save, "Save"}, kSeparator,
                         {ToolGlyph::Cut, "Cut"}, {ToolGlyph::Copy, "Copy"}, {ToolGlyph::Paste, "Paste"}, kSeparator,
                         {ToolGlyph::Undo, "Undo"}, {ToolGlyph::Redo, "Redo"}},
                        standard);
    // Indices 6 and 7 are Undo and Redo, since the two separators before them take no index.
    // Adding or moving an item in the list above shifts these numbers.
    edit[6]->SetEnabled(false);
    edit[7]->SetEnabled(false);
    standard->SetDockedTo(top);

    auto playing = Toolbar(form, "TransportToolbar", "Transport",
                           {{ToolGlyph::PlayFromStart, "Play From Start"}, {ToolGlyph::Play, "Play"},
                            {ToolGlyph::Stop, "Stop"}, {ToolGlyph::Record, "Record"}, kSeparator,
                            {ToolGlyph::GoToStart, "Go to Start"}, {ToolGlyph::GoToEnd, "Go to End"}},
                           transport);
    TToolbarButton* play = playing[1];
    play->SetGroupIndex(1);
    play->SetAllowAllUp(true);
    // Index 3 is Record, which comes before the separator.
    playing[3]->SetEnabled(false);
    transport->SetDockPos(209);
    transport->SetDockedTo(top);

    auto sound = Toolbar(form, "AudioToolbar", "Audio",
                         {{ToolGlyph::EnableAudio, "Enable Audio"}, {ToolGlyph::EnableMidi, "Enable MIDI Controllers"},
                          kSeparator, {ToolGlyph::Tempo, "Tempo"}},
                         audio);
    TToolbarButton* enable = sound[0];
    enable->SetGroupIndex(4);
    enable->SetAllowAllUp(true);
    audio->SetDockedTo(left);

    // Floating, wrapped into two rows with a line between them.
    Toolbar(form, "LoopToolbar", "Loop and Edit",
            {{ToolGlyph::Loop, "Loop"}, {ToolGlyph::Record, "Record"}, {ToolGlyph::Stop, "Stop"}, kSeparator,
             {ToolGlyph::Cut, "Cut"}, {ToolGlyph::Copy, "Copy"}, {ToolGlyph::Paste, "Paste"}},
            loop);
    form->EndLoading();

    form->Show();
    QApplication::setActiveWindow(form);
    play->SetDown(true);
    enable->SetDown(true);
    // This bar is never given a dock, unlike the other three; it gets a floating position and the
    // form as its parent instead.
    loop->FloatRightX = 80;
    loop->SetFloatPos({330, 190});
    loop->SetParent(form);

    // The mouse over the Save button shows its hot edge.
    edit[2]->SimulateMouse(QEvent::MouseMove, mbLeft, 0, 8, 8);

    // The timer fires only once exec below is running, and the 800 ms give the event loop time to
    // paint the windows before the screen is read. Capturing by reference is sound because main is
    // still inside exec, so out is alive.
    QTimer::singleShot(800, [&] {
        // The call blocks until import ends, and its result becomes the program's exit status:
        // import's own code, or a negative value from Qt if it could not start or crashed. Taking
        // the root window captures the whole screen, not just the form.
        int rc = QProcess::execute("import", {"-window", "root", QString::fromStdString(out)});
        QCoreApplication::exit(rc);
    });
    return QApplication::exec();
}
