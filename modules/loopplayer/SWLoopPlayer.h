#pragma once
// "LoopPlayer": a wave file played as a loop of BarCount bars locked to the tempo clock,
// stretched to the loop or at its own speed from the loop start, shifted by Phase sixteenths,
// switched by Mute at bar starts. Its place in the file follows the clock at every block.
#include <cstdint>

#include "core/patch/MGSignalProcessor.h"
#include "modules/common/SWPcmSample.h"
#include "modules/common/SWSampleFileSlot.h"

class SWLoopPlayer : public MGSignalProcessor {
public:
    SWLoopPlayer();

    MGPropertyTable& GetPropertyTable() override;
    void Process() override;
    // Playing, until a Mute takes effect at a bar start, as a new player does.
    void ClearMemory() override;

    // The loop's length in bars; a document's BarCount below 1 plays one bar.
    int GetBars() const;
    bool IsPlaying() const { return playing_; }
    // Where the block just processed began in the file, in frames, and the frames it moved a sample.
    double GetStartPosition() const { return startPosition_; }
    double GetIncrement() const { return increment_; }
    const SWPcmSample* GetSample() const { return sample_.CurrentAs<SWPcmSample>(); }

    // h brought into 0 .. length (length excluded).
    static double WrapIntoLoop(double h, double length);

    MGCStringProperty file{""};
    MGIntProperty barCount{1};
    MGBoolProperty stretch{true};
    MGIntProperty phase{0};  // sixteenths
    MGBoolProperty mute{false};
    MGStaticPropertyTable table;

private:
    void Silence(unsigned from);

    bool playing_ = true;
    SWSampleFileSlot sample_{file, SWPcmSample::Load};
    double startPosition_ = 0.0;
    double readPosition_ = 0.0;
    double increment_ = 0.0;
};
