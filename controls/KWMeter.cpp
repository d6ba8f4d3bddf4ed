/*
 * Turns levels into counts of lit segments and paints them by copying pieces of two prepared
 * pictures, one fully lit and one fully unlit. The setters only store and invalidate; Paint calls
 * CheckLayout first, which rebuilds layout, pictures and counts when the current LayoutKey differs
 * from the one they were made for. The caption and the font are not in that key, so changing them
 * must drop the pictures explicitly. The raw values are kept beside the counts because a new
 * segment count needs them again.
 */
#include "controls/KWMeter.h"

#include <QTransform>

#include <algorithm>

namespace {
// The default branch takes in whatever is not one of the three named bands and keeps the function
// returning a colour.
TColor BandColor(kw::MeterBand b) {
    switch (b) {
        case kw::MeterBand::DarkGreen: return RGB(0, 128, 0);
        case kw::MeterBand::Green: return RGB(0, 255, 0);
        case kw::MeterBand::Yellow: return RGB(255, 255, 0);
        default: return RGB(255, 0, 0);
    }
}
}  // namespace

KWMeter::KWMeter(TComponent* owner) : TGraphicControl(owner) { SetBounds(0, 0, 22, 77); }

KWMeter::~KWMeter() = default;

// layout_ can be used for a partial repaint only while the pictures exist and their key is
// current. Otherwise it describes an older size or segment count, and the whole control is
// invalidated instead.
void KWMeter::SetValues(int channel, float value) {
    if (channel < 0 || channel >= channelCount_) return;
    int n = kw::LitSegments(value, segmentCount_);
    int o = litCounts_[static_cast<std::size_t>(channel)];
    // Only the segments that changed state are repainted.
    if (n != o && litImage_ && key_ == CurrentKey()) {
        // A rise from 3 to 5 repaints segments 2 to 4, beginning with the last one already lit; a
        // fall from 5 to 3 repaints 3 and 4. For a rise from 0 the max keeps the first index from
        // becoming -1.
        TRect r = n > o ? kw::SegmentRun(layout_, channel, std::max(o - 1, 0), n - 1)
                        : kw::SegmentRun(layout_, channel, n, o - 1);
        update(r.Left, r.Top, r.Width(), r.Height());
    } else if (n != o) {
        Invalidate();
    }
    // Stored even when the count did not change: CheckLayout computes the counts afresh from the
    // values, so a stale value would show after a change of the segment count.
    values_[static_cast<std::size_t>(channel)] = value;
    litCounts_[static_cast<std::size_t>(channel)] = n;
}

float KWMeter::GetValues(int channel) const {
    if (channel < 0 || channel >= channelCount_) return 0;
    return values_[static_cast<std::size_t>(channel)];
}

int KWMeter::LitCount(int channel) const {
    if (channel < 0 || channel >= channelCount_) return 0;
    return litCounts_[static_cast<std::size_t>(channel)];
}

void KWMeter::Reset() {
    // Clears the whole arrays, including channels above the current count. Those otherwise keep
    // their last value and show it again when the channel count grows back.
    values_.fill(0);
    litCounts_.fill(0);
    Invalidate();
}

void KWMeter::SetSegmentCount(int n) {
    // Clamped before the comparison, so a request beyond the limit changes nothing when the limit
    // is already set. Pictures and lit counts stay as they were until the next Paint sees that the
    // key differs.
    n = std::clamp(n, 1, kw::kMeterMaxSegments);
    if (n == segmentCount_) return;
    segmentCount_ = n;
    Invalidate();
}

void KWMeter::SetChannelCount(int n) {
    n = std::clamp(n, 1, kw::kMeterMaxChannels);
    if (n == channelCount_) return;
    channelCount_ = n;
    Invalidate();
}

void KWMeter::SetOrientation(KWMeterOrientation o) {
    if (o == orientation_) return;
    orientation_ = o;
    Invalidate();
}

void KWMeter::Resize() {
    TGraphicControl::Resize();
    Invalidate();
}

// The caption is part of both images.
void KWMeter::TextChanged() {
    DropImages();
    Invalidate();
}
void KWMeter::FontChanged() {
    DropImages();
    Invalidate();
}

// key_ is left as it is; a null litImage_ alone is enough to make CheckLayout rebuild.
void KWMeter::DropImages() {
    litImage_.reset();
    unlitImage_.reset();
}

// Holds the same inputs that Layout passes on. An input added there must be added here too, or the
// pictures would outlive a change of it.
KWMeter::LayoutKey KWMeter::CurrentKey() const {
    return {ClientWidth(), ClientHeight(), orientation_, segmentCount_, channelCount_};
}

kw::MeterLayout KWMeter::Layout() const {
    return kw::LayoutMeter(ClientWidth(), ClientHeight(), orientation_ == trVertical, segmentCount_, channelCount_);
}

void KWMeter::CheckLayout() {
    // If BuildImages found no room, litImage_ is still null, so each paint tries again until the
    // size allows a picture.
    if (litImage_ && key_ == CurrentKey()) return;
    key_ = CurrentKey();
    layout_ = Layout();
    BuildImages(layout_);
    // The counts follow the new segment count; the next paint shows them.
    for (int c = 0; c < channelCount_; ++c)
        litCounts_[static_cast<std::size_t>(c)] = kw::LitSegments(values_[static_cast<std::size_t>(c)], segmentCount_);
}

void KWMeter::BuildImages(const kw::MeterLayout& l) {
    int S = segmentCount_, C = channelCount_;
    bool vertical = l.vertical;
    // Both orientations are drawn in the horizontal arrangement; a vertical
    // meter is then turned a quarter clockwise (segment 0 lands at the
    // bottom, the caption reads downwards).
    int segStep = vertical ? -l.segmentStep.y : l.segmentStep.x;
    // For a vertical meter the layout's segments climb, with a negative y step, and its channels
    // advance in x. Negating the one and swapping the axes gives positive steps for the unturned
    // picture. With 10 segments of step 7 and 2 channels of step 9 that is 70 x 18, and 18 x 70
    // after the turn.
    int chanStep = vertical ? l.channelStep.x : l.channelStep.y;
    int w = S * segStep, h = C * chanStep;
    // A bitmap needs a positive size. Without pictures Paint stops after the frame.
    if (w <= 0 || h <= 0) {
        DropImages();
        return;
    }
    litImage_ = std::make_unique<TBitmap>(w, h);
    unlitImage_ = std::make_unique<TBitmap>(w, h);
    for (TBitmap* img : {litImage_.get(), unlitImage_.get()}) {
        img->Canvas().Brush().SetColor(clBtnFace);
        img->Canvas().FillRect({0, 0, w, h});
    }
    TCanvas& lit = litImage_->Canvas();
    for (int c = 0; c < C; ++c) {
        for (int i = 0; i < S; ++i) {
            // A clockwise quarter turn takes the right end to the bottom and the lower edge to the
            // left. So for a vertical meter of 10 segments, segment 0 is drawn at 9 * segStep, and
            // channel 0 in the lowest row, which becomes the leftmost column.
            int x = (vertical ? S - 1 - i : i) * segStep;
            int y = (vertical ? C - 1 - c : c) * chanStep;
            lit.Brush().SetColor(BandColor(kw::SegmentBand(i, S)));
            // One pixel less than the step in both directions leaves a gap of button face between
            // neighbouring segments.
            lit.FillRect({x, y, x + segStep - 1, y + chanStep - 1});
        }
    }
    if (!Caption().empty()) {
        for (TBitmap* img : {litImage_.get(), unlitImage_.get()}) {
            TCanvas& c = img->Canvas();
            c.Font().Assign(Font());
            // Measured on "Wg" rather than on the caption, so the text keeps its height position
            // whichever letters it has. With h = 30 and a text height of 14, y is (30 - 14 - 4) /
            // 2 = 6.
            int y = (h - c.TextHeight("Wg") - 4) / 2;
            if (img == litImage_.get()) c.Brush().SetStyle(bsClear);
            else c.Brush().SetColor(clBtnFace);
            c.TextOut(2, y, Caption());
        }
    }
    // Done last, so that segments and caption turn together; the drawing above relies on the
    // unturned width and height.
    if (vertical) {
        for (TBitmap* img : {litImage_.get(), unlitImage_.get()})
            img->LoadFromImage(img->Image().transformed(QTransform().rotate(90)));
    }
}

void KWMeter::CopySegments(TBitmap& from, int channel, int first, int last) {
    // An empty run is normal: with no segment lit Paint asks for 0 to -1, and with all 10 lit for
    // 10 to 9 of the unlit picture.
    if (first > last) return;
    TRect r = kw::SegmentRun(layout_, channel, first, last);
    // The pictures start at the corner of the layout's area, not of the control. With the area at
    // (3, 3), a run at (3, 10) is copied from (0, 7).
    Canvas().CopyRect(r, from, r.Offset(-layout_.area.Left, -layout_.area.Top));
}

void KWMeter::Paint() {
    // Must come before anything reads layout_, litCounts_ or the pictures, since the setters leave
    // them out of date.
    CheckLayout();
    TCanvas& c = Canvas();
    TRect frame = ClientRect();
    plat::Frame3D(c, frame, clBtnShadow, clBtnHighlight, 1);
    // A disabled meter shows its frame and no segments, though its values are still kept.
    if (!Enabled() || !litImage_) return;
    for (int ch = 0; ch < channelCount_; ++ch) {
        int n = litCounts_[static_cast<std::size_t>(ch)];
        CopySegments(*litImage_, ch, 0, n - 1);
        CopySegments(*unlitImage_, ch, n, segmentCount_ - 1);
    }
}
