/*
 * Draws push buttons, check boxes and radio buttons and turns mouse, Space and shortcut input into
 * clicks. The input paths meet in Click: TButton first passes its modal result to the form, while
 * TButtonControl asks TakeClick whether the click counts before the base class hears of it.
 * Caption changes feed the accelerator, and state changes that affect the look call Invalidate so
 * that Paint draws them later.
 */
#include "platform/forms/Buttons.h"

#include <QKeySequence>
#include <QShortcut>

namespace {
// Climbs the parents to the nearest form; null when the control is not inside one.
TForm* ParentForm(TControl* c) {
    for (TWinControl* p = c->Parent(); p; p = p->Parent())
        if (auto* f = dynamic_cast<TForm*>(p)) return f;
    return nullptr;
}

constexpr int kMark = 13;  // the check box's square and the radio button's circle
}  // namespace

// ---- push button ---------------------------------------------------------------
TButton::TButton(TComponent* owner)
    : TCustomControl(owner), accelerator_(this, [this] {
          if (Enabled()) Click();
      }) {
    SetTabStop(true);
    SetBounds(0, 0, 75, 25);
}

TButton::~TButton() = default;

// The shortcut works for as long as the returned pointer is held, so resetting that pointer
// removes the key. Visible and Enabled are tested at the press, not here.
std::unique_ptr<QShortcut> TButton::ShortcutFor(int key) {
    auto s = std::make_unique<QShortcut>(QKeySequence(key), this);
    s->setContext(Qt::WindowShortcut);
    QObject::connect(s.get(), &QShortcut::activated, [this] {
        plat::Guard([&] {
            if (Visible() && Enabled()) Click();
        });
    });
    return s;
}

void TButton::SetDefault(bool v) {
    if (v == default_) return;
    default_ = v;
    // Qt tells the main Return key from the keypad's Enter, so the default button needs a shortcut
    // for each.
    enter_ = v ? ShortcutFor(Qt::Key_Return) : nullptr;
    enter2_ = v ? ShortcutFor(Qt::Key_Enter) : nullptr;
    Invalidate();
}

void TButton::SetCancel(bool v) {
    if (v == cancel_) return;
    cancel_ = v;
    escape_ = v ? ShortcutFor(Qt::Key_Escape) : nullptr;
}

void TButton::Click() {
    // Set before the base class click, so that code run by the click finds the result in place and
    // may still change it.
    if (modalResult_ != mrNone)
        if (TForm* f = ParentForm(this)) f->SetModalResult(modalResult_);
    TCustomControl::Click();
}

void TButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == mbLeft) {
        // held_ lasts until the button is released, while pressed_ follows whether the pointer is
        // inside.
        held_ = true;
        pressed_ = true;
        Invalidate();
    }
    TCustomControl::MouseDown(button, shift, x, y);
}

void TButton::MouseMove(TShiftState shift, int x, int y) {
    if (held_) {
        bool inside = ClientRect().Contains({x, y});
        // Repaints only when the pointer crosses the border, not on every move.
        if (inside != pressed_) {
            pressed_ = inside;
            Invalidate();
        }
    }
    TCustomControl::MouseMove(shift, x, y);
}

void TButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == mbLeft && held_) {
        held_ = false;
        pressed_ = false;
        Invalidate();
    }
    TCustomControl::MouseUp(button, shift, x, y);
}

void TButton::KeyPress(char& key) {
    // The base class goes first and may change key; the test below sees what it left. Setting key
    // to 0 marks the Space as used.
    TCustomControl::KeyPress(key);
    if (key == ' ') {
        key = 0;
        Click();
    }
}

void TButton::TextChanged() {
    accelerator_.SetCaption(Caption());
    Invalidate();
}

// A client area of 75 by 25 leaves 69 by 19 for the caption with the default frame, and 71 by 21
// without it.
TRect TButton::CaptionRect() const {
    // The default frame, then the two-pixel edge.
    return ClientRect().Inflated(default_ ? -3 : -2, default_ ? -3 : -2);
}

void TButton::Paint() {
    TCanvas& c = Canvas();
    TRect r = ClientRect();
    if (default_) {
        c.Brush().SetColor(clWindowFrame);
        c.FrameRect(r);
        r = r.Inflated(-1, -1);
    }
    plat::DrawEdge(c, r, pressed_ ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST);
    c.Font().Assign(Font());
    if (!Enabled()) c.Font().SetColor(clGrayText);
    r = CaptionRect();
    // Moves the caption with the sunken edge, so the button looks pushed in.
    if (pressed_) r = r.Offset(1, 1);
    c.DrawText(Caption(), r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
}

// ---- check box and radio button --------------------------------------------------
TButtonControl::TButtonControl(TComponent* owner)
    : TCustomControl(owner), accelerator_(this, [this] {
          // Focus comes first, so the click happens on a control that already has it.
          if (!CanFocus()) return;
          SetFocus();
          Click();
      }) {
    SetTabStop(true);
}

void TButtonControl::TextChanged() {
    accelerator_.SetCaption(Caption());
    Invalidate();
}

void TButtonControl::SetChecked(bool v) {
    if (v == checked_) return;
    checked_ = v;
    Invalidate();
}

void TButtonControl::Click() {
    // TakeClick has changed the state by the time the base class click runs, so a handler reads
    // the new value of Checked.
    if (TakeClick()) TCustomControl::Click();
}

void TButtonControl::KeyPress(char& key) {
    TCustomControl::KeyPress(key);
    if (key == ' ') {
        key = 0;
        Click();
    }
}

TRect TButtonControl::CaptionRect() const { return {kMark + 4, 0, ClientWidth(), ClientHeight()}; }

void TButtonControl::PaintCaption() {
    TCanvas& c = Canvas();
    c.Font().Assign(Font());
    if (!Enabled()) c.Font().SetColor(clGrayText);
    TRect r = CaptionRect();
    c.DrawText(Caption(), r, DT_SINGLELINE | DT_LEFT | DT_VCENTER);
}

TCheckBox::TCheckBox(TComponent* owner) : TButtonControl(owner) { SetBounds(0, 0, 97, 17); }

bool TCheckBox::TakeClick() {
    SetChecked(!Checked());
    return true;
}

void TCheckBox::Paint() {
    TCanvas& c = Canvas();
    // Centres the mark: a height of 17 gives (17 - 13) / 2 = 2, so the box runs from 2 to 15.
    int top = (ClientHeight() - kMark) / 2;
    TRect box{0, top, kMark, top + kMark};
    // BF_ADJUST shrinks box to the inside of the edge, so the fill below does not paint over it.
    plat::DrawEdge(c, box, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    c.Brush().SetColor(Enabled() ? clWindow : clBtnFace);
    c.FillRect(box);
    if (Checked()) {
        // A tick of three-pixel strokes: down-right, then up-right.
        c.Brush().SetColor(Enabled() ? clWindowText : clGrayText);
        int x = box.Left + 1, y = box.Top + 3;
        for (int i = 0; i < 7; ++i) {
            // Over the seven columns dy runs 0, 1, 2, 1, 0, -1, -2, with the lowest point at the
            // third.
            int dy = i < 3 ? i : 4 - i;
            c.FillRect({x + i, y + 1 + dy, x + i + 1, y + 4 + dy});
        }
    }
    PaintCaption();
}

TRadioButton::TRadioButton(TComponent* owner) : TButtonControl(owner) { SetBounds(0, 0, 113, 17); }

bool TRadioButton::TakeClick() {
    // Returning false keeps Click from raising anything for a button that is already checked.
    if (Checked()) return false;
    // The group is made of the parent's direct children. The others are cleared before the click
    // is raised, so a handler never finds two checked by this click.
    if (TWinControl* p = Parent())
        for (int i = 0; i < p->ControlCount(); ++i)
            if (auto* other = dynamic_cast<TRadioButton*>(p->Controls(i)); other && other != this)
                other->SetChecked(false);
    SetChecked(true);
    return true;
}

void TRadioButton::Paint() {
    TCanvas& c = Canvas();
    int top = (ClientHeight() - kMark) / 2;
    TRect box{0, top, kMark - 1, top + kMark - 1};
    c.Pen().SetColor(clBtnShadow);
    c.Brush().SetColor(Enabled() ? clWindow : clBtnFace);
    c.Ellipse(box);
    if (Checked()) {
        c.Pen().SetColor(Enabled() ? clWindowText : clGrayText);
        c.Brush().SetColor(Enabled() ? clWindowText : clGrayText);
        // The dot sits 3 pixels inside the circle on each side, 6 across in a box of 12.
        c.Ellipse(box.Inflated(-3, -3));
    }
    PaintCaption();
}
