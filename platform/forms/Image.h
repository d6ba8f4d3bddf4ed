#pragma once
// A picture on its parent, without a window of its own.
#include <memory>

#include "platform/forms/Controls.h"

class TImage : public TGraphicControl {
public:
    explicit TImage(TComponent* owner);
    ~TImage() override;

    // The picture (copied in); an empty one shows nothing.
    TBitmap& Picture() { return *picture_; }
    void SetPicture(const QImage& image);
    void SetPicture(TBitmap& picture);
    // With AutoSize the control takes the picture's size.
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool v);
    bool Center() const { return center_; }
    void SetCenter(bool v);
    bool Stretch() const { return stretch_; }
    void SetStretch(bool v);
    // A transparent picture leaves out the pixels of its bottom-left pixel's colour.
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool v);

protected:
    void Paint() override;

private:
    void AdjustSize();
    std::unique_ptr<TBitmap> picture_;
    bool autoSize_ = false, center_ = false, stretch_ = false, transparent_ = false;
};
