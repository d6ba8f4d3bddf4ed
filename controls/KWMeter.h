#pragma once
// A segmented level meter with one segment per 6 dB and up to 16 channels.
// The whole meter is rendered once lit and once unlit; a new level repaints
// only the segments whose state changed, copied from those two images.
#include <array>
#include <memory>

#include "controls/MeterLogic.h"
#include "platform/forms/Controls.h"

enum KWMeterOrientation { trHorizontal, trVertical };

class KWMeter : public TGraphicControl {
public:
    explicit KWMeter(TComponent* owner);
    ~KWMeter() override;

    // Ignored for a channel outside 0..ChannelCount-1.
    void SetValues(int channel, float value);
    float GetValues(int channel) const;  // 0 outside the channels
    void Reset();

    int SegmentCount() const { return segmentCount_; }
    void SetSegmentCount(int n);  // held within 1..16
    int ChannelCount() const { return channelCount_; }
    void SetChannelCount(int n);  // held within 1..16
    KWMeterOrientation Orientation() const { return orientation_; }
    void SetOrientation(KWMeterOrientation o);

    // Lit segments of a channel, as last computed.
    int LitCount(int channel) const;
    kw::MeterLayout Layout() const;

protected:
    void Paint() override;
    void Resize() override;
    void TextChanged() override;
    void FontChanged() override;

private:
    struct LayoutKey {
        int width = -1, height = -1;
        KWMeterOrientation orientation = trVertical;
        int segments = 0, channels = 0;
        friend bool operator==(const LayoutKey&, const LayoutKey&) = default;
    };
    LayoutKey CurrentKey() const;
    void CheckLayout();
    void BuildImages(const kw::MeterLayout& l);
    void CopySegments(TBitmap& from, int channel, int first, int last);
    void DropImages();

    std::array<float, kw::kMeterMaxChannels> values_{};
    KWMeterOrientation orientation_ = trVertical;
    int segmentCount_ = 10;
    int channelCount_ = 1;
    std::array<int, kw::kMeterMaxChannels> litCounts_{};
    kw::MeterLayout layout_;
    std::unique_ptr<TBitmap> litImage_, unlitImage_;
    LayoutKey key_;
};
