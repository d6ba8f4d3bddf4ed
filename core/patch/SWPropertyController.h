#pragma once
// Parameter controllers: each maps the values of one or two MIDI sources onto
// one property of a contraption, or onto its preset number.
//
// Controllers are made, read, written and destroyed on the user-interface
// thread; their clients receive values on the MIDI thread under the server
// lock. Every kind's destructor takes its sources off the server before any of
// its members go, so no value reaches a half-destroyed controller.
#include <cstdint>
#include <istream>
#include <ostream>

#include "core/patch/SWMidiControlServer.h"

class SWPropControllerTable;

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

    // The controller text: the settings, each source as type, channel and
    // number, then the record list, tokens separated by one blank:
    //   -1 -1 0 { } 0 0 30 -1 176 0 7 {  }
    std::ostream& WriteToText(std::ostream& os) const;
    // Reads the same. A malformed text or a source the server can never send
    // fails the stream and changes nothing; on success the sources are set
    // (and registered) and the records are added to the list. A text without
    // a record list leaves the list as it is.
    std::istream& ReadFromText(std::istream& is);

    // Reads past one controller text of any kind without keeping anything;
    // false (the stream failed) when it is malformed.
    static bool SkipText(std::istream& is);

protected:
    // Takes every source off the server; each kind calls it first in its
    // destructor.
    void UnregisterSources();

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
