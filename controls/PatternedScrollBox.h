#pragma once
// A scroll box whose background is a tiled picture that scrolls with the
// content, each row of tiles shifted sideways against the row above (a brick
// pattern). The contraption editors are shown in one.
#include <memory>

#include "platform/forms/ScrollBox.h"

class TPatternedScrollBox : public TScrollBox {
public:
    explicit TPatternedScrollBox(TComponent* owner);
    ~TPatternedScrollBox() override;

    // An empty tile gives the plain background.
    TBitmap& Tile() { return *tile_; }
    void SetTile(TBitmap& bmp);  // copies the picture
    float TileShiftPercent() const { return tileShiftPercent_; }
    void SetTileShiftPercent(float v);

    // A child outside the visible area at (-10, -10), 9 x 9, that scrolls
    // with the content and so tells where the content's origin is.
    TControl* OriginMarker() const { return marker_; }

protected:
    void Paint() override;
    virtual void PaintTiles();

private:
    std::unique_ptr<TBitmap> tile_;
    float tileShiftPercent_ = 23.0f;
    TGraphicControl* marker_;
};
