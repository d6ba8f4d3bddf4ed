/*
 * Keeps a number and the text of an edit field in step. Typing goes through EditChange, which
 * parses the text, records a status and takes the value without rewriting what the user typed.
 * Arrow keys and the drag button go through Step, which rewrites the text and fires OnChange;
 * SetValue, SetMin and SetMax change the value silently. UpdateText writes the value back and
 * resets the status, so calling it also discards text that was refused. Paint shows any other
 * status as a small mark between the edit and the button.
 */
#include "controls/KWNumberEdit.h"

#include <cmath>

#include "platform/forms/Forms.h"

// ---- drag button ---------------------------------------------------------------
KWEditUpDownButton::KWEditUpDownButton(TComponent* owner) : TGraphicControl(owner) {
    SetParentFont(false);
    Font().SetName("Marlett");
    SetCaption("v");
    SetBounds(0, 0, 25, 25);
}

// Null when the parent is not a KWNumberEdit, which is why the mouse methods test the result
// before they use it.
KWNumberEdit* KWEditUpDownButton::Edit() const { return dynamic_cast<KWNumberEdit*>(Parent()); }

void KWEditUpDownButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TGraphicControl::MouseDown(button, shift, x, y);
    if (button != mbLeft || !Enabled()) return;
    dragging_ = true;
    lastY_ = y;
    state_ = 2;
    Repaint();
    Screen().SetCursor(crSizeNS);
    if (KWNumberEdit* e = Edit()) {
        // Text that was refused is replaced by the current value first, so the drag starts from
        // the number it will step. The focus rests on the panel during the drag; MouseUp hands it
        // to the inner edit.
        e->UpdateText();
        e->SetFocus();
    }
}

void KWEditUpDownButton::MouseMove(TShiftState shift, int x, int y) {
    TGraphicControl::MouseMove(shift, x, y);
    if (!dragging_ || y == lastY_) return;
    // y grows downwards, so moving from 10 up to 7 gives 3 steps and moving back gives -3. lastY_
    // follows each move, so no distance is counted twice.
    int steps = lastY_ - y;  // one step per pixel up
    lastY_ = y;
    if (KWNumberEdit* e = Edit()) e->Step(steps, plat::IsKeyDown(VK_CONTROL));
}

void KWEditUpDownButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    TGraphicControl::MouseUp(button, shift, x, y);
    if (!Enabled()) return;
    EndDrag();
    if (KWNumberEdit* e = Edit()) e->Edit().SetFocus();
}

void KWEditUpDownButton::EndDrag() {
    // Read before the fields are cleared, as it decides whether the button has a pressed look to
    // repaint. The cursor is reset either way.
    bool was = dragging_ || state_ != 0;
    dragging_ = false;
    state_ = 0;
    Screen().SetCursor(crDefault);
    if (was) Repaint();
}

// A drag cut short (the field hidden or disabled) must not leave the
// resize cursor on the screen.
void KWEditUpDownButton::hideEvent(QHideEvent* e) {
    TGraphicControl::hideEvent(e);
    if (dragging_) EndDrag();
}

void KWEditUpDownButton::Paint() {
    TCanvas& c = Canvas();
    TRect r = ClientRect();
    c.Brush().SetColor(clBtnFace);
    c.FillRect(r);
    TRect edge = r;
    if (state_ == 2) plat::DrawEdge(c, edge, BDR_SUNKENOUTER, BF_RECT);
    else plat::DrawEdge(c, edge, EDGE_RAISED, BF_RECT);
    TRect box = r.Inflated(-1, -1);
    if (state_ == 2) box = box.Offset(1, 1);
    if (Enabled()) {
        plat::DrawSymbolGlyph(c, 'v', box, clBtnText);
    } else {
        // The highlight copy, one pixel right and down, has to come first: the shadow copy then
        // lies on top, which gives the engraved look of a disabled glyph.
        plat::DrawSymbolGlyph(c, 'v', box.Offset(1, 1), clBtnHighlight);
        plat::DrawSymbolGlyph(c, 'v', box, clBtnShadow);
    }
}

// ---- number edit -------------------------------------------------------------------
KWNumberEdit::KWNumberEdit(TComponent* owner) : TCustomPanel(owner) {
    SetBorderStyle(bsSingle);
    SetBevelOuter(bvNone);
    SetBevelInner(bvNone);
    SetParentColor(false);
    SetColor(clWindow);
    SetCaption("");
    edit_ = new TEdit(this);
    edit_->SetParent(this);
    edit_->SetBorderStyle(bsNone);
    // Written before OnChange is connected below, so the first text does not pass through
    // EditChange.
    edit_->SetText(std::to_string(static_cast<long long>(value_)));
    edit_->OnKeyDown = [this](TObject*, std::uint16_t& key, TShiftState s) { EditKeyDown(key, s); };
    edit_->OnKeyPress = [this](TObject*, char& key) { EditKeyPress(key); };
    edit_->OnChange = [this](TObject*) { EditChange(); };
    edit_->SetTabOrder(0);
    button_ = new KWEditUpDownButton(this);
    button_->SetParent(this);
    // Needed here because the default limits 0 and 100 were never passed through SetMin or SetMax,
    // which otherwise derive the step.
    RecomputeAutoStep();
    SetBounds(0, 0, 64, 21);
    LayoutChildren();
}

void KWNumberEdit::SetBounds(int left, int top, int width, int) { TCustomPanel::SetBounds(left, top, width, 21); }

void KWNumberEdit::Resize() {
    LayoutChildren();
    TCustomPanel::Resize();
}

void KWNumberEdit::LayoutChildren() {
    if (!edit_ || !button_) return;
    int cw = ClientWidth(), ch = ClientHeight();
    // Counted from the right, the button takes 13 pixels and the status strip the 10 before it.
    // With a client width of 62 the button starts at 49 and the strip spans 39 to 49. The max
    // keeps a very narrow panel from giving the edit a negative size.
    edit_->SetBounds(1, 1, std::max(0, cw - 23), std::max(0, ch - 1));
    button_->SetBounds(cw - 13, 0, 13, ch);
}

TRect KWNumberEdit::StatusRect() const {
    int cw = ClientWidth();
    return {cw - 23, 0, cw - 13, ClientHeight()};
}

void KWNumberEdit::RecomputeAutoStep() {
    kw::AutoStepResult r = kw::AutoStep(min_, max_);
    autoStep_ = r.step;
    autoDecimals_ = r.decimals;
}

void KWNumberEdit::SetValue(double v) {
    // NaN has to be refused first: it compares false with both limits and with the current value,
    // so it would pass every test below and be stored.
    if (std::isnan(v)) return;
    // With limits 0 and 100, 250 becomes 100. The comparison with value_ comes after this, so
    // nothing is written when the value already stands at that limit.
    if (v < min_) v = min_;
    if (v > max_) v = max_;
    if (v == value_) return;
    value_ = v;
    UpdateText();
}

void KWNumberEdit::SetMin(double v) {
    if (v == min_ || std::isnan(v)) return;
    // The new minimum wins over the old maximum, so Min <= Max holds. With 0 to 100 and a value of
    // 40, SetMin(150) makes all three 150. OnChange is not fired.
    if (v > max_) max_ = v;
    if (value_ < v) {
        value_ = v;
        UpdateText();
    }
    min_ = v;
    RecomputeAutoStep();
}

void KWNumberEdit::SetMax(double v) {
    if (v == max_ || std::isnan(v)) return;
    // The mirror of SetMin: SetMax(-5) on 0 to 100 pulls the minimum down to -5 as well.
    if (v < min_) min_ = v;
    if (value_ > v) {
        value_ = v;
        UpdateText();
    }
    max_ = v;
    RecomputeAutoStep();
}

void KWNumberEdit::SetIncrement(double v) {
    if (v == increment_) return;
    increment_ = v;
    incrementDecimals_ = kw::IncrementDecimals(v);
}

void KWNumberEdit::SetIntegersOnly(bool v) {
    if (v == integersOnly_) return;
    integersOnly_ = v;
    // floor goes towards negative infinity: 2.7 becomes 2, and -2.5 becomes -3.
    if (v) value_ = std::floor(value_);
}

void KWNumberEdit::UpdateText() {
    // The decimals belong to the step in use: those derived from the range with automatic steps,
    // otherwise those of the set increment.
    int decimals = autoIncrement_ ? autoDecimals_ : incrementDecimals_;
    // Our own writing is no typing: the text handler leaves it alone.
    writingText_ = true;
    edit_->SetText(kw::ValueText(value_, integersOnly_, decimals));
    // Must be cleared again right after the write, or EditChange would go on ignoring what the
    // user types.
    writingText_ = false;
    // EditChange was held off during the write, so the status left by earlier typing has to be
    // reset here.
    SetStatus(kw::EditStatus::Accepted);
    Invalidate();
}

void KWNumberEdit::SetStatus(kw::EditStatus s) {
    if (s == status_) return;
    status_ = s;
    Invalidate();
}

void KWNumberEdit::Step(int steps, bool fine) {
    double v = kw::SteppedValue(value_, min_, max_, steps, fine, autoIncrement_ ? autoStep_ : increment_,
                                integersOnly_);
    // A step that leaves the value as it was, for instance at a limit, touches neither the text
    // nor the selection and fires nothing.
    if (v == value_) return;
    value_ = v;
    UpdateText();
    // With the whole text selected, the next typed character replaces the number. OnChange comes
    // last, so a handler finds value and text already in agreement.
    edit_->SelectAll();
    if (OnChange) OnChange(this, value_);
}

void KWNumberEdit::EditKeyDown(std::uint16_t& key, TShiftState shift) {
    if (key != VK_UP && key != VK_DOWN) return;
    // While the typed text is marked as refused, the first arrow press only brings the current
    // value back; the next one steps from it.
    if (status_ != kw::EditStatus::Accepted) UpdateText();
    else Step(key == VK_UP ? 1 : -1, shift.Contains(ssCtrl));
    // Clearing the key tells the edit that it has been dealt with, so the arrow does not also move
    // the caret.
    key = 0;
}

void KWNumberEdit::EditKeyPress(char& key) {
    // Setting the character to 0 drops it before it reaches the text. The minimum is passed along,
    // so what may be typed can depend on it.
    if (!kw::AcceptChar(key, integersOnly_, min_)) key = 0;
}

void KWNumberEdit::EditChange() {
    if (writingText_) return;
    kw::ParseOutcome r = kw::ParseEditText(edit_->Text(), min_, max_);
    SetStatus(r.status);
    // Text that is no number leaves the last value in force, and only the status tells of it. With
    // the other statuses the parsed result is taken even when the text was above or below the
    // limits.
    if (r.status == kw::EditStatus::NotANumber) return;
    if (r.value != value_) {
        // Status and value are both set before the event, so a handler can read either. The text
        // is left alone, as rewriting it would disturb the typing.
        value_ = r.value;
        if (OnChange) OnChange(this, value_);
    }
}

void KWNumberEdit::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    // Pressing on the panel itself, outside its child controls, restores the text of the current
    // value before the edit gets the focus.
    UpdateText();
    edit_->SetFocus();
    TCustomPanel::MouseDown(button, shift, x, y);
}

void KWNumberEdit::EnabledChanged() {
    edit_->SetEnabled(Enabled());
    button_->SetEnabled(Enabled());
    TCustomPanel::EnabledChanged();
}

void KWNumberEdit::Paint() {
    TCustomPanel::Paint();
    TCanvas& c = Canvas();
    TRect s = StatusRect();
    c.Brush().SetColor(clWindow);
    // Cleared even when there is no mark to draw, which is what removes the previous one.
    c.FillRect(s);
    if (status_ == kw::EditStatus::Accepted) return;
    TColor mark = Enabled() ? RGB(255, 0, 0) : clGrayText;
    c.Pen().SetColor(mark);
    c.Pen().SetWidth(1);
    int cx = (s.Left + s.Right) / 2, cy = (s.Top + s.Bottom) / 2;
    auto line = [&](int x0, int y0, int x1, int y1) {
        c.MoveTo(x0, y0);
        c.LineTo(x1, y1);
    };
    switch (status_) {
        case kw::EditStatus::NotANumber:
            // Each diagonal is drawn twice, one pixel apart, to make the cross two pixels thick.
            for (int d = 0; d < 2; ++d) {
                line(cx - 3 + d, cy - 2, cx + 2 + d, cy + 3);
                line(cx - 3 + d, cy + 2, cx + 2 + d, cy - 3);
            }
            break;
        case kw::EditStatus::AboveMax:
            // Only the upright is drawn here; falling through adds the bar, so too large shows a
            // plus and too small a minus. LineTo stops short of its end point, so cy - 2 to cy + 3
            // covers five pixels, centred on cy.
            line(cx, cy - 2, cx, cy + 3);
            line(cx + 1, cy - 2, cx + 1, cy + 3);
            [[fallthrough]];
        case kw::EditStatus::BelowMin:
            line(cx - 2, cy, cx + 3, cy);
            line(cx - 2, cy + 1, cx + 3, cy + 1);
            break;
        default: break;
    }
}
