/*
 * Paints a tiled background that follows scrolling by reading its origin from a child control that
 * moves with the content.
 */
#include "controls/PatternedScrollBox.h"

#include "controls/TilePattern.h"

TPatternedScrollBox::TPatternedScrollBox(TComponent* owner)
    : TScrollBox(owner), tile_(std::make_unique<TBitmap>()), marker_(new TGraphicControl(this)) {
    marker_->SetBounds(-10, -10, 9, 9);
    marker_->SetParent(this);
}

TPatternedScrollBox::~TPatternedScrollBox() = default;  // the marker is owned, so freed with the box

void TPatternedScrollBox::SetTile(TBitmap& bmp) {
    tile_->Assign(bmp);
    Invalidate();
}

void TPatternedScrollBox::SetTileShiftPercent(float v) {
    tileShiftPercent_ = v;
    Invalidate();
}

void TPatternedScrollBox::Paint() {
    TScrollBox::Paint();
    // A tile of width 0 would keep the loop over x in PaintTiles from ever advancing.
    if (!tile_->Empty()) PaintTiles();
}

void TPatternedScrollBox::PaintTiles() {
    int w = tile_->Width(), h = tile_->Height();
    // Adding 10 undoes the marker's starting offset: with the content scrolled down by 30 the
    // marker stands at -40 and the origin at -30.
    TPoint origin{marker_->Left() + 10, marker_->Top() + 10};
    for (TPoint row : kw::TileRowStarts(origin, w, h, tileShiftPercent_, ClientHeight()))
        for (int x = row.x; x < ClientWidth(); x += w) Canvas().Draw(x, row.y, *tile_);
}
