#pragma once
// Parameter controllers: each maps the values of one or two MIDI sources onto
// one property of a contraption, or onto its preset number.
//
// Controllers are made, read, written and destroyed on the user-interface
// thread; their clients receive values on the MIDI thread under the server
// lock. Every kind's destructor takes its sources off the server before any of
// its members go, so no value reaches a half-destroyed controller.
#include <atomic>
#include <cstdint>
#include <istream>
#include <ostream>
#include <vector>

#include "core/patch/SWMidiControlServer.h"
#include "core/signal/MGProperty.h"

class SWContraption;
class SWPropControllerTable;

// Records a document may bring in with a controller; nothing here fills or
// reads them.
struct SWPresetTimepoint {
    double time;
    std::int32_t preset;
};
struct SWBoolTimepoint {
    double time;
    bool value;
};
struct SWIntegerBreakpoint {
    double time;
    std::int32_t value;
};
struct SWDoubleBreakpoint {
    double time;
    double value;
};
struct SWRangeBreakpoint {
    double time;
    float low;
    float high;
};

class SWPropertyController {
public:
    // Settings kept and stored with a controller; the mapping does not use
    // them (the modulation dialog shows the flag).
    struct Settings {
        double upperLimit = -1.0;
        double lowerLimit = -1.0;
        float mappingCurve = 0.0f;
        std::uint8_t flag = 0;
        bool switchOn = false;
        std::int32_t smoothing = 30;
        std::int32_t reserved = -1;
    };

    explicit SWPropertyController(SWPropControllerTable& table) : table_(table) {}
    virtual ~SWPropertyController() = default;
    SWPropertyController(const SWPropertyController&) = delete;
    SWPropertyController& operator=(const SWPropertyController&) = delete;

    // The first MIDI source, and the second (range controllers only).
    virtual SWMidiControlClient* GetPrimaryClient() = 0;
    virtual SWMidiControlClient* GetSecondaryClient() { return nullptr; }

    const Settings& GetSettings() const { return settings_; }
    void SetSettings(const Settings& settings) { settings_ = settings; }
    SWPropControllerTable& GetTable() const { return table_; }
    SWContraption& GetContraption() const;

    // The controller text: the settings, each source as type, channel and
    // number, then the record list, tokens separated by one blank:
    //   -1 -1 0 { } 0 0 30 -1 176 0 7 {  }
    std::ostream& WriteToText(std::ostream& os) const;
    // Reads the same. A malformed text fails the stream and changes nothing; on
    // success the sources are set (and registered; one the server can never
    // send is kept as it stands and receives nothing) and the records are added
    // to the list. A text without a record list leaves the list as it is.
    std::istream& ReadFromText(std::istream& is);

    // Reads past one controller text of any kind without keeping anything;
    // false (the stream failed) when it is malformed.
    static bool SkipText(std::istream& is);

    // Takes every source off the server (channel and number are kept); each
    // kind calls it first in its destructor.
    void UnregisterSources();

protected:
    // The record list "{ r, r }" (fields of a record separated by one blank).
    // ReadRecords appends only when the whole list parsed, and leaves the list
    // alone when the next character is not "{".
    virtual void WriteRecords(std::ostream& os) const = 0;
    virtual bool ReadRecords(std::istream& is) = 0;

private:
    int ClientCount();

    Settings settings_;
    SWPropControllerTable& table_;
};

// A controller kind with its own record list, kept, written and read here.
template <typename Record>
class SWRecordedPropController : public SWPropertyController {
public:
    using SWPropertyController::SWPropertyController;
    const std::vector<Record>& GetRecords() const { return records_; }

protected:
    void WriteRecords(std::ostream& os) const override;
    bool ReadRecords(std::istream& is) override;

private:
    std::vector<Record> records_;
};

// Selects one of the 20 presets: 7-bit values 0..19 choose the slot; higher
// values and empty slots are ignored. The recall replaces texts and may race
// the user's preset edits, so the MIDI thread only notes the stored slot last
// asked for; RecallPendingPresets does the recall on the user-interface thread.
class SWPresetPropController final : public SWRecordedPropController<SWPresetTimepoint> {
public:
    explicit SWPresetPropController(SWPropControllerTable& table);
    ~SWPresetPropController() override;

    SWMidiControlClient* GetPrimaryClient() override { return &client_; }

    // The slot asked for and not yet recalled, or -1.
    int GetPendingPreset() const { return pending_.load(std::memory_order_acquire); }
    // User-interface thread: recalls the slot last asked for when it holds
    // values, and refreshes an open editor. True when a preset was recalled.
    bool RecallPending();
    // User-interface thread: RecallPending of every live preset controller;
    // the number of presets recalled. The main window's 50 ms tick calls it
    // while MIDI controllers are enabled.
    static int RecallPendingPresets();

private:
    void ReceiveValue(int value);

    SWMidiControlCallback<SWPresetPropController> client_;
    std::atomic<int> pending_{-1};
};

// Bool property: values above 8191 (7-bit 64 and up) are true.
class SWBoolPropController final : public SWRecordedPropController<SWBoolTimepoint> {
public:
    SWBoolPropController(SWPropControllerTable& table, int index, MGBoolProperty& property);
    ~SWBoolPropController() override;

    SWMidiControlClient* GetPrimaryClient() override { return &client_; }
    int GetPropertyIndex() const { return index_; }

private:
    void ReceiveValue(int value);

    SWMidiControlCallback<SWBoolPropController> client_;
    int index_;
    MGBoolProperty& property_;
};

// Integer property: value / 16383 of the way from minimum to maximum,
// truncated toward zero.
class SWIntegerPropController final : public SWRecordedPropController<SWIntegerBreakpoint> {
public:
    SWIntegerPropController(SWPropControllerTable& table, int index, MGIntProperty& property, double minimum,
                            double maximum);
    ~SWIntegerPropController() override;

    SWMidiControlClient* GetPrimaryClient() override { return &client_; }
    int GetPropertyIndex() const { return index_; }

private:
    void ReceiveValue(int value);

    SWMidiControlCallback<SWIntegerPropController> client_;
    int index_;
    MGIntProperty& property_;
    double range_;
    double minimum_;
};

// Double property: value / 16383 of the way from minimum to maximum.
class SWDoublePropController final : public SWRecordedPropController<SWDoubleBreakpoint> {
public:
    SWDoublePropController(SWPropControllerTable& table, int index, MGDoubleProperty& property, double minimum,
                           double maximum);
    ~SWDoublePropController() override;

    SWMidiControlClient* GetPrimaryClient() override { return &client_; }
    int GetPropertyIndex() const { return index_; }

private:
    void ReceiveValue(int value);

    SWMidiControlCallback<SWDoublePropController> client_;
    int index_;
    MGDoubleProperty& property_;
    double range_;
    double minimum_;
};

// Range property: the primary source moves the centre, the secondary sets the
// width; the range is kept within minimum..maximum. When something else has
// changed the range since the controller last wrote it, the controller starts
// again from the range as it now is.
class SWRangePropController final : public SWRecordedPropController<SWRangeBreakpoint> {
public:
    SWRangePropController(SWPropControllerTable& table, int index, MGRangeProperty& property, float minimum,
                          float maximum);
    ~SWRangePropController() override;

    SWMidiControlClient* GetPrimaryClient() override { return &centreClient_; }
    SWMidiControlClient* GetSecondaryClient() override { return &widthClient_; }
    int GetPropertyIndex() const { return index_; }

private:
    void ReceiveCentre(int value);
    void ReceiveWidth(int value);
    // Step 1 of both sources: take up a range changed elsewhere.
    void Resync(bool takeCentre);
    void Store();

    SWMidiControlCallback<SWRangePropController> centreClient_;
    SWMidiControlCallback<SWRangePropController> widthClient_;
    int index_;
    MGRangeProperty& property_;
    float minimum_;
    float maximum_;
    float span_;
    float centre_;
    float width_;
};
