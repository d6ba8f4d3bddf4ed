#pragma once
// How the user interface shows a kind of property value: conversion to and
// from the number the user sees, the unit's name, the display text and the
// widest text of a range. The stored value itself is never converted.
//
// Each unit class has exactly one instance (Instance()), which lives for the
// whole run; property descriptions point at it. Texts always use '.'.
#include <string>

class MGPropertyUnits {
public:
    virtual double ToDisplay(double x) const { return x; }
    virtual double FromDisplay(double x) const { return x; }
    virtual const char* GetName() const { return ""; }
    // The widest display text a value between minimum and maximum can have.
    virtual std::string GetWidestText(double minimum, double maximum) const = 0;
    // The display text of a stored value.
    virtual std::string Format(double x) const = 0;
    virtual bool IsLogarithmic() const { return false; }

protected:
    constexpr MGPropertyUnits() = default;
    ~MGPropertyUnits() = default;  // the instances are never freed
};

class MGFrequencyUnits final : public MGPropertyUnits {
public:
    static const MGFrequencyUnits& Instance();
    const char* GetName() const override { return "Hz"; }
    std::string GetWidestText(double minimum, double maximum) const override;
    std::string Format(double x) const override;
    bool IsLogarithmic() const override { return true; }
};

class MGVolumeUnits final : public MGPropertyUnits {
public:
    static const MGVolumeUnits& Instance();
    std::string GetWidestText(double minimum, double maximum) const override;
    std::string Format(double x) const override;
};

// A linear gain shown in decibels; 0 (and anything not above 0) shows as
// "-oo dB" and converts to -192.
class MGGainUnits final : public MGPropertyUnits {
public:
    static const MGGainUnits& Instance();
    double ToDisplay(double x) const override;
    double FromDisplay(double x) const override;
    const char* GetName() const override { return "dB"; }
    std::string GetWidestText(double minimum, double maximum) const override;
    std::string Format(double x) const override;
};

class MGDecibelUnits final : public MGPropertyUnits {
public:
    static const MGDecibelUnits& Instance();
    const char* GetName() const override { return "dB"; }
    std::string GetWidestText(double minimum, double maximum) const override;
    std::string Format(double x) const override;
};

class MGAbstractUnits final : public MGPropertyUnits {
public:
    static const MGAbstractUnits& Instance();
    std::string GetWidestText(double minimum, double maximum) const override;
    std::string Format(double x) const override;
};

class MGFractionUnits final : public MGPropertyUnits {
public:
    static const MGFractionUnits& Instance();
    double ToDisplay(double x) const override { return 100.0 * x; }
    double FromDisplay(double x) const override { return 0.01 * x; }
    const char* GetName() const override { return "%"; }
    std::string GetWidestText(double minimum, double maximum) const override;
    std::string Format(double x) const override;
};

class MGTimeMillisecondsUnits final : public MGPropertyUnits {
public:
    static const MGTimeMillisecondsUnits& Instance();
    const char* GetName() const override { return "ms"; }
    std::string GetWidestText(double minimum, double maximum) const override;
    std::string Format(double x) const override;
};

class MGTimeSecondsUnits final : public MGPropertyUnits {
public:
    static const MGTimeSecondsUnits& Instance();
    const char* GetName() const override { return "sec(s)"; }
    std::string GetWidestText(double minimum, double maximum) const override;
    std::string Format(double x) const override;
};

// 0 is full left, 0.5 the centre, 1 full right.
class MGPanningUnits final : public MGPropertyUnits {
public:
    static const MGPanningUnits& Instance();
    double ToDisplay(double x) const override { return 200.0 * x - 100.0; }
    double FromDisplay(double x) const override { return (x + 100.0) * 0.005; }
    const char* GetName() const override { return "%"; }
    std::string GetWidestText(double minimum, double maximum) const override;
    std::string Format(double x) const override;
};

// A frequency ratio shown in whole cents. A ratio not above 0 shows as the
// lowest int (it stands for minus infinity) and converts back to 0.
class MGTranspositionUnits final : public MGPropertyUnits {
public:
    static const MGTranspositionUnits& Instance();
    double ToDisplay(double x) const override;
    double FromDisplay(double x) const override;
    const char* GetName() const override { return "cents"; }
    std::string GetWidestText(double minimum, double maximum) const override;
    std::string Format(double x) const override;
};
