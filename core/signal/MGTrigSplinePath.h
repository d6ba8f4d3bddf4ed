#pragma once
// A closed 2-D path through control points on a trigonometric spline basis, sampled
// once when the points change and evaluated with a centre, rotation and scale.
#include <cstdint>
#include <memory>
#include <string_view>

class MGTrigSplinePath {
public:
    struct Point {
        float x;
        float y;
    };
    static constexpr int kBasisSteps = 1024;  // the basis tables hold kBasisSteps + 1 weights
    static constexpr int kMinPoints = 3;
    static constexpr int kMaxPoints = 100;

    explicit MGTrigSplinePath(int32_t resolution);
    MGTrigSplinePath(const MGTrigSplinePath&) = delete;
    MGTrigSplinePath& operator=(const MGTrigSplinePath&) = delete;

    // "x1,y1,x2,y2,..." in the C locale. A text that is not a list of whole points, has
    // fewer than three of them or more than the resolution can sample is refused and the
    // previous path stays; past a hundred points the rest are ignored. Allocates nothing.
    bool SetPoints(std::string_view text);
    // Whether SetPoints would take the text on a path of enough resolution.
    static bool IsPointText(std::string_view text);

    int32_t GetPeriod() const { return period_; }
    int32_t GetSampleCount() const { return sampleCount_; }
    void SetCenter(float x, float y) {
        centreX_ = x;
        centreY_ = y;
    }
    void SetRotation(double radians) { rotation_ = radians; }
    void SetScale(double factor) { scale_ = factor; }

    // The point at a position along the path (one lap per period).
    Point Evaluate(double position) const;

    // Basis weight tables B0..B3, shared with anything drawing the same curve.
    float Basis(int which, int index) const { return basis_[which][index]; }
    const float* XSamples() const { return xs_.get(); }
    const float* YSamples() const { return ys_.get(); }

private:
    int32_t resolution_;
    int32_t sampleCount_;
    int32_t period_ = 1;
    std::unique_ptr<float[]> xs_;
    std::unique_ptr<float[]> ys_;
    float centreX_ = 0.0f;
    float centreY_ = 0.0f;
    double rotation_ = 0.0;
    double scale_ = 1.0;
    float basis_[4][kBasisSteps + 1];
};
