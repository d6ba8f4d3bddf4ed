/*
 * Holds its own bitmap and paints it plain, centred or stretched, with one colour left out if
 * asked. The setters change state and call for a repaint or a resize; the pixels are worked out
 * anew in Paint, so the stored picture is never altered.
 */
#include "platform/forms/Image.h"

TImage::TImage(TComponent* owner) : TGraphicControl(owner), picture_(std::make_unique<TBitmap>()) {
    SetBounds(0, 0, 105, 105);
}

TImage::~TImage() = default;

void TImage::SetPicture(const QImage& image) {
    picture_->LoadFromImage(image);
    AdjustSize();
    Invalidate();
}

void TImage::SetPicture(TBitmap& picture) {
    picture_->Assign(picture);
    AdjustSize();
    Invalidate();
}

void TImage::SetAutoSize(bool v) {
    autoSize_ = v;
    AdjustSize();
}
void TImage::SetCenter(bool v) {
    center_ = v;
    Invalidate();
}
void TImage::SetStretch(bool v) {
    stretch_ = v;
    Invalidate();
}
void TImage::SetTransparent(bool v) {
    transparent_ = v;
    Invalidate();
}

void TImage::AdjustSize() {
    // An empty picture leaves the bounds alone, so the control does not shrink to nothing.
    if (autoSize_ && !picture_->Empty()) SetBounds(Left(), Top(), picture_->Width(), picture_->Height());
}

void TImage::Paint() {
    if (picture_->Empty()) return;
    QPainter* p = Canvas().Painter();
    if (!p) return;
    QImage img = picture_->Image();
    if (transparent_) {
        // The copy needs an alpha channel, so that writing 0 makes a pixel fully transparent.
        // Colours are compared without their alpha.
        QImage withAlpha = img.convertToFormat(QImage::Format_ARGB32);
        QRgb key = img.pixel(0, img.height() - 1);
        for (int y = 0; y < withAlpha.height(); ++y)
            for (int x = 0; x < withAlpha.width(); ++x)
                if ((withAlpha.pixel(x, y) & 0xFFFFFF) == (key & 0xFFFFFF)) withAlpha.setPixel(x, y, 0);
        img = withAlpha;
    }
    // Stretching takes precedence over centring and does not keep the proportions.
    if (stretch_) {
        p->drawImage(QRect(0, 0, ClientWidth(), ClientHeight()), img);
        return;
    }
    // A picture 45 wide in a client area of 105 starts at 30; one 125 wide starts at -10 and loses
    // both edges equally.
    int x = center_ ? (ClientWidth() - img.width()) / 2 : 0;
    int y = center_ ? (ClientHeight() - img.height()) / 2 : 0;
    p->drawImage(x, y, img);
}
