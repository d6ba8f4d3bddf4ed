/*
 * Keeps two states for a small button, the lasting down_ and the passing pressed_, and paints it
 * sunken when either is set. The mouse handlers follow a left press from start to release through
 * held_ and pressed_, while Click and SetDown change down_. ReleaseOthers keeps a group exclusive
 * by clearing flags of siblings under the same parent. Each change of down_ or pressed_
 * invalidates the button, and Paint works out the look afresh from the flags.
 */
#include "platform/forms/SpeedButton.h"

TSpeedButton::TSpeedButton(TComponent* owner) : TGraphicControl(owner) { SetBounds(0, 0, 23, 22); }

TSpeedButton::~TSpeedButton() = default;

void TSpeedButton::SetGroupIndex(int g) {
    groupIndex_ = g;
    if (down_) ReleaseOthers();
}

void TSpeedButton::SetDown(bool v) {
    if (groupIndex_ == 0) v = false;  // an ungrouped button never stays down
    if (v == down_) return;
    down_ = v;
    if (down_) ReleaseOthers();
    Invalidate();
}

TBitmap& TSpeedButton::Glyph() {
    if (!glyph_) glyph_ = std::make_unique<TBitmap>();
    return *glyph_;
}

// With A, B and C in group 1 and B down, A.SetDown(true) clears and repaints B and leaves C alone.
// Without a parent, or in group 0, there is no one to release.
void TSpeedButton::ReleaseOthers() {
    TWinControl* parent = Parent();
    if (!parent || groupIndex_ == 0) return;
    for (int i = 0; i < parent->ControlCount(); ++i) {
        auto* other = dynamic_cast<TSpeedButton*>(parent->Controls(i));
        if (other && other != this && other->groupIndex_ == groupIndex_ && other->down_) {
            other->down_ = false;
            other->Invalidate();
        }
    }
}

void TSpeedButton::Click() {
    // The state changes before the base Click runs, so code called from there reads the new Down.
    // Without AllowAllUp, a click on the down button changes nothing but still reaches the base.
    if (groupIndex_ != 0) {
        if (!down_) SetDown(true);
        else if (allowAllUp_) SetDown(false);
    }
    TGraphicControl::Click();
}

void TSpeedButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == mbLeft && Enabled()) {
        held_ = true;
        pressed_ = true;
        Invalidate();
    }
    TGraphicControl::MouseDown(button, shift, x, y);
}

void TSpeedButton::MouseMove(TShiftState shift, int x, int y) {
    // held_ survives the pointer leaving the button, so dragging back shows it pressed again.
    // Comparing with pressed_ limits repaints to crossings of the border.
    if (held_) {
        const bool over = x >= 0 && y >= 0 && x < Width() && y < Height();
        if (over != pressed_) {
            pressed_ = over;
            Invalidate();
        }
    }
    TGraphicControl::MouseMove(shift, x, y);
}

void TSpeedButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == mbLeft && held_) {
        held_ = false;
        pressed_ = false;
        Invalidate();
    }
    TGraphicControl::MouseUp(button, shift, x, y);
}

void TSpeedButton::Paint() {
    TCanvas& c = Canvas();
    TRect r = ClientRect();
    const bool sunken = pressed_ || down_;
    plat::DrawEdge(c, r, sunken ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST);
    if (down_ && !pressed_) {
        // A button that stays down shows a lighter face.
        c.Brush().SetColor(clBtnHighlight);
        c.FillRect(r);
    }
    if (sunken) r = r.Offset(1, 1);
    if (HasGlyph()) {
        const int x = r.Left + (r.Width() - glyph_->Width()) / 2, y = r.Top + (r.Height() - glyph_->Height()) / 2;
        if (Enabled()) {
            c.Draw(x, y, *glyph_);
            return;
        }
        // Greyed, so that a button that does nothing does not look as if it would:
        // the picture's shape embossed, its bottom-left colour taken as see-through.
        const QImage& picture = glyph_->Image();
        // HasGlyph has ruled out an empty bitmap, so the bottom row exists. The comparison is
        // exact: a pixel one shade off this colour counts as part of the shape.
        const QRgb clear = picture.pixel(0, picture.height() - 1);
        const QImage greyed = plat::EmbossedPicture(picture.width(), picture.height(),
                                                    [&](int px, int py) { return picture.pixel(px, py) != clear; });
        if (QPainter* p = c.Painter()) {
            p->setCompositionMode(QPainter::CompositionMode_SourceOver);
            p->drawImage(x, y, greyed);
        }
        return;
    }
    c.Font().Assign(Font());
    if (!Enabled()) c.Font().SetColor(clGrayText);
    c.DrawText(Caption(), r, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
}
