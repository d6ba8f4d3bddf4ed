#pragma once
// A form with a dock at each edge and toolbars of 23 x 22 buttons, as a main
// window builds them, and the mouse driven at screen points through the
// layer's synthetic events.
#include <QApplication>
#include <QKeyEvent>

#include <string>
#include <vector>

#include "controls/toolbars/DockKit.h"
#include "controls/toolbars/DockKitButtons.h"
#include "controls/toolbars/DockKitToolbar.h"
#include "tests/platform/forms/TestWindows.h"

namespace toolkit {

struct DockForm {
    TForm* form = nullptr;
    TDock* top = nullptr;
    TDock* bottom = nullptr;
    TDock* left = nullptr;
    TDock* right = nullptr;

    explicit DockForm(int width = 640, int height = 480) {
        form = testwin::MakeActiveForm(width, height);
        form->SetName("TestForm");
        top = MakeDock("TopDock", dpTop);
        top->SetBoundLines(BoundSet(blTop) | BoundSet(blBottom));
        bottom = MakeDock("BottomDock", dpBottom);
        left = MakeDock("LeftDock", dpLeft);
        right = MakeDock("RightDock", dpRight);
    }
    ~DockForm() { delete form; }
    DockForm(const DockForm&) = delete;
    DockForm& operator=(const DockForm&) = delete;

    TDock* MakeDock(const std::string& name, TDockPosition p) {
        auto* d = new TDock(form);
        d->SetName(name);
        d->SetParent(form);
        d->SetPosition(p);
        return d;
    }

    // A toolbar with groups of buttons (sizes of the groups), separators
    // between the groups, docked in dock (or left unparented).
    TDockToolbar* MakeToolbar(const std::string& name, std::vector<int> groups, TDock* dock, int pos = 0,
                              int row = 0) {
        auto* bar = new TDockToolbar(form);
        bar->SetName(name);
        bar->SetCaption(name);
        int n = 0;
        for (std::size_t g = 0; g < groups.size(); ++g) {
            if (g > 0) {
                auto* sep = new TToolbarSep(form);
                sep->SetName(name + "Sep" + std::to_string(g));
                sep->SetParent(bar);
            }
            for (int i = 0; i < groups[g]; ++i) {
                auto* b = new TToolbarButton(form);
                b->SetName(name + "Button" + std::to_string(n++));
                b->SetParent(bar);
            }
        }
        bar->SetDockRow(row);
        bar->SetDockPos(pos);
        if (dock) bar->SetDockedTo(dock);
        return bar;
    }

    // The Standard bar of the main window: 3 + 3 + 2 buttons.
    TDockToolbar* Standard(TDock* dock, int pos = 0) { return MakeToolbar("StandardToolbar", {3, 3, 2}, dock, pos); }
};

// Screen rectangles of controls.
inline TRect ScreenRect(TControl* c) {
    QPoint p = c->mapToGlobal(QPoint(0, 0));
    return Bounds(p.x(), p.y(), c->Width(), c->Height());
}

// Mouse events at a screen point, sent to a control (the session of a mouse
// loop takes them wherever they are sent).
inline void Mouse(TControl* c, QEvent::Type t, TPoint screen, TShiftState shift = 0, TMouseButton b = mbLeft) {
    TPoint p = c->ScreenToClient(screen);
    c->SimulateMouse(t, b, shift, p.x, p.y);
}
inline void Press(TControl* c, TPoint s, TShiftState shift = 0) { Mouse(c, QEvent::MouseButtonPress, s, shift); }
inline void MoveTo(TControl* c, TPoint s, TShiftState shift = ssLeft) { Mouse(c, QEvent::MouseMove, s, shift); }
inline void Release(TControl* c, TPoint s, TShiftState shift = 0) { Mouse(c, QEvent::MouseButtonRelease, s, shift); }
inline void DoubleClick(TControl* c, TPoint s) {
    Press(c, s);
    Release(c, s);
    Mouse(c, QEvent::MouseButtonDblClick, s);
    Release(c, s);
}
// A drag from one screen point to another, with a move on the way.
inline void Drag(TControl* c, TPoint from, TPoint to, TShiftState shift = 0) {
    Press(c, from, shift);
    MoveTo(c, {(from.x + to.x) / 2, (from.y + to.y) / 2}, TShiftState(shift.bits | ssLeft));
    MoveTo(c, to, TShiftState(shift.bits | ssLeft));
    Release(c, to, shift);
}
// The middle of a docked bar's drag handle.
inline TPoint HandleOf(TControl* bar) {
    TRect r = ScreenRect(bar);
    return {r.Left + 6, r.Top + r.Height() / 2};
}
inline void Key(QWidget* w, QEvent::Type t, int key) {
    QKeyEvent e(t, key, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

}  // namespace toolkit
