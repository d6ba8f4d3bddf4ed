#pragma once
// One block of audio and the element-wise arithmetic that processors are built from.
#include <cstdint>
#include <memory>

// Frames per block; every block loop and signal buffer has this length.
inline constexpr unsigned MGBlockSize = 256;
// The one sample rate of the whole program.
inline constexpr double MGSampleRate = 44100.0;

class MGSignal {
public:
    MGSignal();  // all samples 0, so a buffer read before anything wrote it is silence
    explicit MGSignal(float fill);
    MGSignal(const MGSignal& other);
    MGSignal& operator=(const MGSignal& other) { return Copy(other); }
    ~MGSignal();

    float* Data() { return s_; }
    const float* Data() const { return s_; }
    float& operator[](unsigned i) { return s_[i]; }
    float operator[](unsigned i) const { return s_[i]; }

    MGSignal& Copy(const MGSignal& a);
    MGSignal& Fill(float k);
    MGSignal& Add(const MGSignal& a);
    MGSignal& AddScalar(float k);
    MGSignal& Subtract(const MGSignal& a);
    MGSignal& SubtractScalar(float k);
    MGSignal& Multiply(const MGSignal& a);
    MGSignal& Scale(float k);
    MGSignal& Divide(const MGSignal& a);
    MGSignal& DivideScalar(float k);
    MGSignal& AddScaled(const MGSignal& a, float k);
    MGSignal& AddScaled(float k, const MGSignal& a) { return AddScaled(a, k); }
    MGSignal& AddProduct(const MGSignal& a, const MGSignal& b);
    MGSignal& SetScaled(const MGSignal& a, float k);
    MGSignal& SetScaled(float k, const MGSignal& a) { return SetScaled(a, k); }
    MGSignal& SetProduct(const MGSignal& a, const MGSignal& b);

    // Whether every sample is a finite number (no NaN, no infinity).
    bool AllFinite() const;

private:
    friend struct MGSilentSignalAccess;
    struct SilentTag {};

public:
    // Only for the silent signal: the tag type cannot be named elsewhere.
    constexpr explicit MGSignal(SilentTag);

private:
    float* s_;
};

// The shared all-zero block that every unconnected inlet reads. It is constant-initialised,
// so it is valid whatever order the other static objects are built in.
extern const MGSignal MGSilentSignal;
