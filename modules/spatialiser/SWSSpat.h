#pragma once
// "SSpat": a mono source moving round a closed path in a plane, heard by a listener between
// two speakers. Its distance delays the sound (a Doppler tap on a delay line) and attenuates
// it, its place across pans it; a third outlet sends the undelayed input to an ambience whose
// level grows as the source moves away. Outlets: left, right, ambience.
//
// The path text is read here, on the audio thread, under the signal-context lock; whoever
// replaces it holds that lock too.
#include <istream>
#include <string_view>

#include "core/patch/MGSignalProcessor.h"
#include "core/signal/MGDelayLine.h"
#include "core/signal/MGFunctionTable.h"
#include "core/signal/MGProperty.h"
#include "core/signal/MGPropertyTable.h"
#include "core/signal/MGSmoothedGain.h"
#include "core/signal/MGTableLookup.h"
#include "core/signal/MGTrigSplinePath.h"
#include "core/signal/MGVInterp.h"
#include "modules/spatialiser/SpatialDelayTap.h"

class SWSSpat : public MGSignalProcessor {
public:
    static constexpr const char* kDefaultPath = "0,0.5, -0.5,-0.2, 0.5,-0.2";
    static constexpr int kPathResolution = 2048;
    // Beyond this a distance is taken for a broken geometry (a source on the line through
    // both speakers' blind spot, or values no editor gives) and the last good one stays.
    static constexpr float kMaxDistance = 10000.0f;

    SWSSpat();

    MGPropertyTable& GetPropertyTable() override;
    void Process() override;
    // The source back at the start of its path, the delay line silent and every glide taken
    // at once again, as in a new spatialiser.
    void ClearMemory() override;
    // A path text that is no ring of at least three points is refused: the path that was
    // there stays, and the user is told once the read is over.
    std::istream& ReadProperties(std::istream& is) override;

    // The message for a path text that was refused.
    static std::string RefusedPathMessage(std::string_view text);

    MGCStringProperty pathSegments{kDefaultPath};
    MGDoubleProperty pathOriginX{0.0};
    MGDoubleProperty pathOriginY{0.0};
    MGDoubleProperty pathRotation{0.0};  // radians
    MGDoubleProperty pathScale{1.0};
    MGDoubleProperty trajectoryRate{0.5};  // laps a second
    MGDoubleProperty spaceScale{1.0};
    MGDoubleProperty dopplerAmount{1.0};
    MGDoubleProperty amplitudeAmount{1.0};
    MGDoubleProperty speakerSeparation{1.0};
    MGDoubleProperty reverbAmount{1.0};
    MGStaticPropertyTable table;

    // For tests and the view: where the source is and how far.
    float GetPosition() const { return position_; }
    float GetDistance() const { return distance_.value; }
    const MGTrigSplinePath& GetPath() const { return path_; }

private:
    // The place, the line, the taps and the gains as a new spatialiser has them.
    void Restart();
    void UpdateTrajectory();

    MGTrigSplinePath path_{kPathResolution};
    // The path is evaluated at position x length + start; the position moves by step a block.
    float start_ = 0.0f;
    float length_ = 1.0f;
    float position_ = 0.0f;
    float step_ = 0.01f;
    MGDelayLine delayLine_{1.0};
    SpatialDelayTap dopplerTap_{delayLine_};
    SpatialDelayTap ambienceTap_{delayLine_};
    MGFunctionTable panTable_{1024};
    MGTableLookup panLookup_{0.0, 1.0, panTable_};
    MGVInterp leftGain_;
    MGVInterp rightGain_;
    MGSmoothedGain distance_;  // stepped once a block
    // The last geometry that made sense.
    float across_ = 0.0f;  // between the speakers, -1 .. 1
    float depth_ = 0.0f;   // in front of the listener's line
};
