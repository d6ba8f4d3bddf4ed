/*
 * Cuts bitmaps into images of one fixed size and draws them by index. Add and AddMasked differ
 * just in their test for transparent pixels and share AddPieces for the cutting. Every change to
 * the images ends in Changed, which calls the registered listeners.
 */
#include "platform/forms/ImgList.h"

#include <QPainter>

#include <algorithm>

TCustomImageList::TCustomImageList(TComponent* owner, int width, int height)
    : TComponent(owner), width_(std::max(1, width)), height_(std::max(1, height)) {}

TCustomImageList::~TCustomImageList() { MarkDestroying(); }

void TCustomImageList::SetSize(int width, int height) {
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    // The stored images have the old size, so they cannot stay.
    images_.clear();
    Changed();
}

int TCustomImageList::AddPieces(const QImage& rgb, const std::function<bool(int, int)>& transparent) {
    int first = Count();
    // A strip 50 wide cut at 16 gives 3 images and drops the last 2 columns. One only 10 wide
    // still gives one image, its missing part left transparent.
    int pieces = std::max(1, rgb.width() / width_);
    for (int i = 0; i < pieces; ++i) {
        int x0 = i * width_;
        QImage piece(width_, height_, QImage::Format_ARGB32);
        piece.fill(Qt::transparent);
        for (int y = 0; y < height_ && y < rgb.height(); ++y)
            for (int x = 0; x < width_ && x0 + x < rgb.width(); ++x)
                if (!transparent(x0 + x, y)) piece.setPixel(x, y, rgb.pixel(x0 + x, y) | 0xFF000000u);
        images_.push_back(std::move(piece));
    }
    Changed();
    return first;
}

int TCustomImageList::Add(TBitmap& image, TBitmap* mask) {
    if (image.Empty()) return -1;
    const QImage& rgb = image.Image();
    QImage m = mask && !mask->Empty() ? mask->Image() : QImage();
    return AddPieces(rgb, [&](int x, int y) {
        // Without a mask, or outside a smaller one, pixels stay opaque.
        return !m.isNull() && m.valid(x, y) && (m.pixel(x, y) & 0xFFFFFFu) == 0xFFFFFFu;
    });
}

int TCustomImageList::AddMasked(TBitmap& image, TColor transparent) {
    if (image.Empty()) return -1;
    const QImage& rgb = image.Image();
    std::uint32_t key = plat::ColorToPixel(transparent);
    return AddPieces(rgb, [&](int x, int y) { return (rgb.pixel(x, y) & 0xFFFFFFu) == key; });
}

void TCustomImageList::Delete(int index) {
    if (index < 0 || index >= Count()) return;
    // Later images move down by one, so indexes kept elsewhere then point to the next image.
    images_.erase(images_.begin() + index);
    Changed();
}

void TCustomImageList::Clear() {
    images_.clear();
    Changed();
}

QImage TCustomImageList::Image(int index) const {
    if (index < 0 || index >= Count()) return QImage();
    return images_[static_cast<std::size_t>(index)];
}

void TCustomImageList::Draw(TCanvas& canvas, int x, int y, int index) const {
    QImage img = Image(index);
    if (img.isNull()) return;
    if (QPainter* p = canvas.Painter()) {
        p->setCompositionMode(QPainter::CompositionMode_SourceOver);
        p->drawImage(x, y, img);
    }
}

int TCustomImageList::AddChangeLink(std::function<void()> fn) {
    // Numbers start at 1 and are not reused after removal, so an old one cannot remove a newer
    // listener.
    int id = nextLink_++;
    links_[id] = std::move(fn);
    return id;
}

void TCustomImageList::RemoveChangeLink(int link) { links_.erase(link); }

void TCustomImageList::Changed() {
    // A listener may add or remove links while it runs, which would upset a loop over links_
    // itself. One removed during the round is still called from the copy.
    auto copy = links_;
    for (auto& [id, fn] : copy)
        if (fn) fn();
}
