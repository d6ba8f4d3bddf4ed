#pragma once
// A list of images of one size, each with its transparency, that controls draw
// from by index (toolbar buttons take their glyphs from one).
#include <QImage>

#include <functional>
#include <map>
#include <vector>

#include "platform/forms/Controls.h"

class TCustomImageList : public TComponent {
public:
    explicit TCustomImageList(TComponent* owner, int width = 16, int height = 16);
    ~TCustomImageList() override;

    int Width() const { return width_; }
    int Height() const { return height_; }
    // A new size empties the list.
    void SetSize(int width, int height);
    int Count() const { return static_cast<int>(images_.size()); }

    // Adds the images the bitmap holds side by side (Width pixels each); a
    // mask's white pixels are transparent. Returns the index of the first.
    int Add(TBitmap& image, TBitmap* mask = nullptr);
    // The same with every pixel of the given colour transparent.
    int AddMasked(TBitmap& image, TColor transparent);
    void Delete(int index);
    void Clear();

    // The image with its transparency (alpha 0 where transparent); a null
    // image for an index out of range.
    QImage Image(int index) const;
    void Draw(TCanvas& canvas, int x, int y, int index) const;

    // Listeners to hear of every change (buttons drop their cached pictures).
    int AddChangeLink(std::function<void()> fn);
    void RemoveChangeLink(int link);

private:
    int AddPieces(const QImage& rgb, const std::function<bool(int x, int y)>& transparent);
    void Changed();

    int width_, height_;
    std::vector<QImage> images_;
    std::map<int, std::function<void()>> links_;
    int nextLink_ = 1;
};

class TImageList : public TCustomImageList {
public:
    using TCustomImageList::TCustomImageList;
};
