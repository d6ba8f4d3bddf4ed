#pragma once
// The second-order sections of the parametric equalisers: a peaking band built on an
// all-pass, and the low and high shelves. Coefficients are doubles, the memory floats.
#include <cmath>

struct SWPeakingSection {
    double k = 0.0;     // bandwidth coefficient, also the second feedback coefficient
    double beta = 0.0;  // -cos of the centre
    double g = 1.0;     // linear gain
    double b0 = 1.0, b1 = 0.0, b2 = 0.0;
    float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;

    void SetCentre(double hz);
    void SetBandwidth(double hz);
    void SetGain(double dB);
    void Update();  // b0, b1, b2 from k, beta and g

};

struct SWShelfSection {
    double A = 1.0;                    // square root of the linear gain
    double beta = 1.4142135623730951;  // sqrt(2A)
    double cosW = 0.0, sinW = 0.0;     // of the cutoff
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;

    SWShelfSection() { SetCutoff(440.0); }
    void SetCutoff(double hz);
    void SetGain(double dB);
    void UpdateLow();
    void UpdateHigh();

};
