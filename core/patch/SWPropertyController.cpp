/*
 * Maps 14-bit MIDI values onto properties and preset slots, and converts controllers to and from
 * text. A value arrives through a client's callback under the server lock, is clamped and scaled,
 * goes into the property, and the contraption is notified. Preset requests take a detour: the MIDI
 * thread leaves the slot in an atomic, and a later call on the user-interface thread does the
 * recall. Text is parsed into local variables first and committed once every part has been read,
 * so a malformed text leaves the controller as it was.
 */
#include "core/patch/SWPropertyController.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <mutex>
#include <string>
#include <tuple>

#include "core/patch/SWContraption.h"
#include "core/patch/SWPropControllerTable.h"
#include "core/signal/PropertyText.h"

namespace {

using proptext::FormatDouble;
using proptext::FormatInt;
using proptext::Put;

// One source as it stands in the text, held until the whole controller text has parsed.
struct Source {
    std::int32_t type = 0;
    std::int32_t channel = 0;
    std::int32_t number = 0;
};

// Returns false so that a parser can fail the stream and leave in one expression.
bool Fail(std::istream& is) {
    is.setstate(std::ios::failbit);
    return false;
}

bool Expect(std::istream& is, char wanted) {
    char c;
    if (!proptext::GetNonBlank(is, c)) return false;
    return c == wanted || Fail(is);
}

// Reads an integer that must lie in lo..hi.
bool ReadIntIn(std::istream& is, std::int32_t lo, std::int32_t hi, std::int32_t& value) {
    std::int32_t v;
    if (!proptext::ReadInt(is, v)) return false;
    if (v < lo || v > hi) return Fail(is);
    value = v;
    return true;
}

// The settings part: upper, lower, curve, "{ }", flag, switch, smoothing, reserved.
bool ReadSettings(std::istream& is, SWPropertyController::Settings& s) {
    // Both are read as 32-bit integers and checked before narrowing, so a flag of 300 is rejected
    // instead of wrapping to 44. On failure the settings may be partly filled; callers therefore
    // pass a local.
    std::int32_t flag = 0;
    std::int32_t on = 0;
    if (!proptext::ReadDouble(is, s.upperLimit) || !proptext::ReadDouble(is, s.lowerLimit) ||
        !proptext::ReadFloat(is, s.mappingCurve) || !Expect(is, '{') || !Expect(is, '}') ||
        !ReadIntIn(is, 0, 255, flag) || !ReadIntIn(is, 0, 1, on) || !proptext::ReadInt(is, s.smoothing) ||
        !proptext::ReadInt(is, s.reserved))
        return false;
    s.flag = static_cast<std::uint8_t>(flag);
    s.switchOn = on != 0;
    return true;
}

// Takes any three integers without a range check. SetSource later decides whether such a source
// can be registered, and an unsendable one is still kept for writing back.
bool ReadSource(std::istream& is, Source& src) {
    return proptext::ReadInt(is, src.type) && proptext::ReadInt(is, src.channel) &&
           proptext::ReadInt(is, src.number);
}

void WriteToken(std::ostream& os, const std::string& token) {
    Put(os, token);
    Put(os, " ");
}

// Record lists: "{ ", the records joined by ", ", " }", the fields of one
// record separated by one blank.
auto Fields(SWPresetTimepoint& r) { return std::tie(r.time, r.preset); }
// The tuples hold references, so one field list serves both writing and parsing, and the order of
// fields in the text is set here alone.
auto Fields(SWBoolTimepoint& r) { return std::tie(r.time, r.value); }
auto Fields(SWIntegerBreakpoint& r) { return std::tie(r.time, r.value); }
auto Fields(SWDoubleBreakpoint& r) { return std::tie(r.time, r.value); }
auto Fields(SWRangeBreakpoint& r) { return std::tie(r.time, r.low, r.high); }

void WriteField(std::ostream& os, double v) { Put(os, FormatDouble(v)); }
void WriteField(std::ostream& os, float v) { Put(os, FormatDouble(v)); }
void WriteField(std::ostream& os, std::int32_t v) { Put(os, FormatInt(v)); }
void WriteField(std::ostream& os, bool v) { Put(os, v ? "1" : "0"); }

bool ReadField(std::istream& is, double& v) { return proptext::ReadDouble(is, v); }
bool ReadField(std::istream& is, float& v) { return proptext::ReadFloat(is, v); }
bool ReadField(std::istream& is, std::int32_t& v) { return proptext::ReadInt(is, v); }
bool ReadField(std::istream& is, bool& v) {
    std::int32_t i = 0;
    if (!ReadIntIn(is, 0, 1, i)) return false;
    v = i != 0;
    return true;
}

// An empty list comes out as "{  }" with two blanks; two integer records (1, 3) and (2, 4) come
// out as "{ 1 3, 2 4 }".
template <typename R>
void WriteRecordList(std::ostream& os, const std::vector<R>& list) {
    Put(os, "{ ");
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i > 0) Put(os, ", ");
        // Copied because Fields binds to non-const references while the list is const.
        R r = list[i];
        std::apply(
            [&os](const auto&... field) {
                // The fold visits the fields from left to right; the flag drops the blank before
                // the first one.
                bool first = true;
                ((first ? void() : Put(os, " "), first = false, WriteField(os, field)), ...);
            },
            Fields(r));
    }
    Put(os, " }");
}

// Appends the records only when the whole list parsed; a text whose next
// character is not "{" has no list and leaves it alone.
template <typename R>
bool ReadRecordList(std::istream& is, std::vector<R>& list) {
    proptext::SkipBlanks(is);
    if (!is) return false;
    if (is.peek() != '{') return true;
    is.get();
    std::vector<R> read;
    char c;
    if (!proptext::GetNonBlank(is, c)) return false;
    while (c != '}') {
        // This character already belongs to the record's first field, so the number parser has to
        // see it again.
        is.putback(c);
        R r{};
        // The fold stops at the first field that fails, so later fields are not attempted.
        const bool ok = std::apply([&is](auto&... field) { return (ReadField(is, field) && ...); }, Fields(r));
        if (!ok) return false;
        read.push_back(r);
        if (!proptext::GetNonBlank(is, c)) return false;
        // A comma promises another record: "{ 1 3, }" fails, and so do two records with no comma
        // between them.
        if (c == ',') {
            if (!proptext::GetNonBlank(is, c)) return false;
            if (c == '}') return Fail(is);
        } else if (c != '}') {
            return Fail(is);
        }
    }
    list.insert(list.end(), read.begin(), read.end());
    return true;
}

// The largest 14-bit value, 2^14 - 1; it maps to the far end of a property's span.
constexpr int kTopValue = 16383;

int ClampValue(int v) { return std::clamp(v, 0, kTopValue); }

// Where a value lands between minimum and minimum + range, kept inside them.
double Map(int v, double minimum, double range) {
    // With minimum 0 and range 127, value 8192 gives 8192 / 16383 * 127, about 63.504. The bounds
    // of the clamp are put in order first, since std::clamp needs them so and the range is
    // negative when the maximum lies below the minimum.
    const double x = ClampValue(v) * (1.0 / kTopValue) * range + minimum;
    return std::clamp(x, std::min(minimum, minimum + range), std::max(minimum, minimum + range));
}

// Preset controllers alive, for the user-interface thread's pending recalls.
// Never destroyed, so a controller that goes after the end of main finds it.
std::vector<SWPresetPropController*>& LivePresetControllers() {
    static auto* const live = new std::vector<SWPresetPropController*>;
    return *live;
}

}  // namespace

template <typename Record>
void SWRecordedPropController<Record>::WriteRecords(std::ostream& os) const {
    WriteRecordList(os, records_);
}

template <typename Record>
bool SWRecordedPropController<Record>::ReadRecords(std::istream& is) {
    return ReadRecordList(is, records_);
}

// The member bodies above are visible only in this source, so each record type needs its
// instantiation here. A new type also needs a Fields overload, and WriteField and ReadField
// overloads for any new field type.
template class SWRecordedPropController<SWPresetTimepoint>;
template class SWRecordedPropController<SWBoolTimepoint>;
template class SWRecordedPropController<SWIntegerBreakpoint>;
template class SWRecordedPropController<SWDoubleBreakpoint>;
template class SWRecordedPropController<SWRangeBreakpoint>;

SWContraption& SWPropertyController::GetContraption() const { return table_.GetOwner(); }

// The number of sources this kind's text must contain; ReadFromText reads exactly that many.
int SWPropertyController::ClientCount() {
    if (!GetPrimaryClient()) return 0;
    return GetSecondaryClient() ? 2 : 1;
}

// One hold of the lock covers both sources, so no message falls between the two removals. It uses
// virtual getters, the first of them pure in this class, so it has to run from the derived
// destructor; the base destructor would be too late. Calling it again is harmless, as the type is
// already 0.
void SWPropertyController::UnregisterSources() {
    SWMidiControlServer& server = SWMidiControlServer::Instance();
    std::lock_guard<plat::PiMutex> hold(server.Lock());
    for (SWMidiControlClient* client : {GetPrimaryClient(), GetSecondaryClient()})
        if (client) client->Unregister();
}

std::ostream& SWPropertyController::WriteToText(std::ostream& os) const {
    WriteToken(os, FormatDouble(settings_.upperLimit));
    WriteToken(os, FormatDouble(settings_.lowerLimit));
    WriteToken(os, FormatDouble(settings_.mappingCurve));
    Put(os, "{ } ");
    WriteToken(os, FormatInt(settings_.flag));
    WriteToken(os, settings_.switchOn ? "1" : "0");
    WriteToken(os, FormatInt(settings_.smoothing));
    WriteToken(os, FormatInt(settings_.reserved));
    // Reading a source changes nothing about the controller.
    auto& self = const_cast<SWPropertyController&>(*this);
    for (const SWMidiControlClient* client : {self.GetPrimaryClient(), self.GetSecondaryClient()}) {
        if (!client) continue;
        WriteToken(os, FormatInt(client->GetType()));
        WriteToken(os, FormatInt(client->GetChannel()));
        WriteToken(os, FormatInt(client->GetNumber()));
    }
    WriteRecords(os);
    return os;
}

// The order matters: settings and sources go into locals, and the records come last because
// ReadRecords is the one step that changes a member, and it does so only when its list is
// complete. Nothing after it can fail the text.
std::istream& SWPropertyController::ReadFromText(std::istream& is) {
    Settings settings;
    if (!ReadSettings(is, settings)) return is;
    const int count = ClientCount();
    std::array<Source, 2> sources{};
    for (int i = 0; i < count; ++i)
        if (!ReadSource(is, sources[static_cast<std::size_t>(i)])) return is;
    if (!ReadRecords(is)) {
        if (is) Fail(is);
        return is;
    }
    settings_ = settings;
    SWMidiControlClient* clients[2] = {GetPrimaryClient(), GetSecondaryClient()};
    for (int i = 0; i < count; ++i) {
        const Source& s = sources[static_cast<std::size_t>(i)];
        // The result is ignored on purpose of the format: a source that cannot be registered is
        // kept as read and does not fail the text.
        clients[i]->SetSource(s.type, s.channel, s.number);
    }
    return is;
}

bool SWPropertyController::SkipText(std::istream& is) {
    Settings ignored;
    if (!ReadSettings(is, ignored)) return false;
    // One source, or two for a range controller, then the optional list.
    for (int i = 0; i < 2; ++i) {
        // The kind is unknown here, so the next character decides: a sign or digit starts a
        // source. After "176 0 7 {" the second pass meets the brace and stops with one source
        // read.
        proptext::SkipBlanks(is);
        const int ch = is.peek();
        if (ch != '-' && ch != '+' && (ch < '0' || ch > '9')) break;
        Source s;
        if (!ReadSource(is, s)) return false;
    }
    proptext::SkipBlanks(is);
    if (is.peek() == '{') {
        is.get();
        return proptext::SkipPastClose(is);
    }
    return true;
}

// ---- preset ----

SWPresetPropController::SWPresetPropController(SWPropControllerTable& table)
    : SWRecordedPropController(table), client_(*this, &SWPresetPropController::ReceiveValue) {
    // From here on RecallPendingPresets visits this controller; the destructor takes the entry out
    // again.
    LivePresetControllers().push_back(this);
}

SWPresetPropController::~SWPresetPropController() {
    // Has to come before the members go: pending_ is declared after client_ and so is destroyed
    // first, and a value arriving in between would write to it.
    UnregisterSources();
    auto& live = LivePresetControllers();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

void SWPresetPropController::ReceiveValue(int value) {
    const int v = ClampValue(value);
    // 20 slots of 128 values each: 2559 >> 7 is 19, the last slot, and 2560 is the first value
    // turned away.
    if (v >= 20 * 128) return;
    // A request for an empty slot is ignored here, not at the recall: it must
    // not cancel an earlier request for a stored slot still waiting.
    const int slot = v >> 7;
    // A newer request overwrites an older one that has not been recalled, so a quick run of
    // messages ends in a single recall of the last stored slot.
    if (GetContraption().IsPresetStored(slot)) pending_.store(slot, std::memory_order_release);
}

bool SWPresetPropController::RecallPending() {
    // Taking and clearing in one atomic step means that a request arriving during the recall is
    // not lost; it waits for the next call.
    const int slot = pending_.exchange(-1, std::memory_order_acq_rel);
    if (slot < 0) return false;
    SWContraption& contraption = GetContraption();
    // Checked a second time because the slot may have been emptied between the request and this
    // call.
    if (!contraption.IsPresetStored(slot)) return false;
    contraption.RecallPreset(slot);
    contraption.RefreshForm();
    return true;
}

int SWPresetPropController::RecallPendingPresets() {
    int recalled = 0;
    auto& live = LivePresetControllers();
    // Indexing with a fresh size each time holds up even if the list grows during a recall, where
    // iterators could dangle.
    for (std::size_t i = 0; i < live.size(); ++i)
        if (live[i]->RecallPending()) ++recalled;
    return recalled;
}

// ---- bool ----

SWBoolPropController::SWBoolPropController(SWPropControllerTable& table, int index, MGBoolProperty& property)
    : SWRecordedPropController(table),
      client_(*this, &SWBoolPropController::ReceiveValue),
      index_(index),
      property_(property) {}

SWBoolPropController::~SWBoolPropController() { UnregisterSources(); }

// The upper half of the values is true: 8191 gives false, 8192 (64 * 128) gives true.
void SWBoolPropController::ReceiveValue(int value) {
    property_.SetValue(ClampValue(value) > 8191);
    GetContraption().NotifyPropertyChanged(property_, false);
}

// ---- integer ----

SWIntegerPropController::SWIntegerPropController(SWPropControllerTable& table, int index, MGIntProperty& property,
                                                 double minimum, double maximum)
    : SWRecordedPropController(table),
      client_(*this, &SWIntegerPropController::ReceiveValue),
      index_(index),
      property_(property),
      range_(maximum - minimum),
      minimum_(minimum) {}

SWIntegerPropController::~SWIntegerPropController() { UnregisterSources(); }

// Because of the truncation, the maximum is reached only at the very top: for 0..127, value 16382
// gives 126.99 and so 126, and 16383 gives 127. The clamp to the 32-bit limits comes before the
// cast, since converting a double outside them is undefined.
void SWIntegerPropController::ReceiveValue(int value) {
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    const double x = std::clamp(std::trunc(Map(value, minimum_, range_)), lo, hi);
    property_.SetValue(static_cast<std::int32_t>(x));
    GetContraption().NotifyPropertyChanged(property_, false);
}

// ---- double ----

SWDoublePropController::SWDoublePropController(SWPropControllerTable& table, int index, MGDoubleProperty& property,
                                               double minimum, double maximum)
    : SWRecordedPropController(table),
      client_(*this, &SWDoublePropController::ReceiveValue),
      index_(index),
      property_(property),
      range_(maximum - minimum),
      minimum_(minimum) {}

SWDoublePropController::~SWDoublePropController() { UnregisterSources(); }

// The same mapping as for integers but without truncation, so 0..1 at value 8192 gives about
// 0.50003.
void SWDoublePropController::ReceiveValue(int value) {
    property_.SetValue(Map(value, minimum_, range_));
    GetContraption().NotifyPropertyChanged(property_, false);
}

// ---- range ----

SWRangePropController::SWRangePropController(SWPropControllerTable& table, int index, MGRangeProperty& property,
                                             float minimum, float maximum)
    : SWRecordedPropController(table),
      centreClient_(*this, &SWRangePropController::ReceiveCentre),
      widthClient_(*this, &SWRangePropController::ReceiveWidth),
      index_(index),
      property_(property),
      minimum_(minimum),
      maximum_(maximum),
      span_(maximum - minimum) {
    // Starts from the property's present range, so the first message on one source leaves the
    // other quantity as it was: 2..6 gives centre 4 and width 4. No source is registered yet, so
    // no value can arrive before this is done.
    const MGRangeProperty::Range r = property_.GetValue();
    centre_ = r.low + (r.high - r.low) / 2;
    width_ = r.high - r.low;
}

SWRangePropController::~SWRangePropController() { UnregisterSources(); }

// Recomputes what Store would have written and compares it with the property; a difference means
// another writer. The exact float comparison relies on both using the same expressions, so change
// them together. Comparing clipped ends preserves the unclipped width: with limits 0..10, centre 9
// and width 4, the property holds 7..10, which matches, so the width stays 4 and a move to centre
// 5 gives 3..7.
void SWRangePropController::Resync(bool takeCentre) {
    const float low = std::max(centre_ - width_ / 2, minimum_);
    const float high = std::min(centre_ + width_ / 2, maximum_);
    const MGRangeProperty::Range r = property_.GetValue();
    if (r.low != low || r.high != high) {
        width_ = r.high - r.low;
        if (takeCentre) centre_ = r.low + width_ / 2;
    }
}

// Clips each end on its own, so near a limit the range gets narrower while its centre_ and width_
// keep the values asked for.
void SWRangePropController::Store() {
    const float low = std::max(centre_ - width_ / 2, minimum_);
    const float high = std::min(centre_ + width_ / 2, maximum_);
    property_.SetValue(low, high);
    GetContraption().NotifyPropertyChanged(property_, false);
}

void SWRangePropController::ReceiveCentre(int value) {
    // Must run before centre_ changes, or the comparison would take this controller's own move for
    // an outside change. False, because the next line replaces the centre anyway.
    Resync(false);
    centre_ = static_cast<float>(ClampValue(value)) / kTopValue * span_ + minimum_;
    Store();
}

void SWRangePropController::ReceiveWidth(int value) {
    // True here, because the message sets only the width: a centre changed elsewhere has to be
    // taken up, or Store would put the range back at its old place.
    Resync(true);
    // A negative width would turn the range inside out.
    width_ = std::max(static_cast<float>(ClampValue(value)) / kTopValue * span_ + minimum_, 0.0f);
    Store();
}
