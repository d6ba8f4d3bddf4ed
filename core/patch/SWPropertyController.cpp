#include "core/patch/SWPropertyController.h"

#include <array>
#include <mutex>
#include <string>

#include "core/signal/PropertyText.h"

namespace {

using proptext::FormatDouble;
using proptext::FormatInt;
using proptext::Put;

struct Source {
    std::int32_t type = 0;
    std::int32_t channel = 0;
    std::int32_t number = 0;
};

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

bool ReadSource(std::istream& is, Source& src) {
    return proptext::ReadInt(is, src.type) && proptext::ReadInt(is, src.channel) &&
           proptext::ReadInt(is, src.number);
}

void WriteToken(std::ostream& os, const std::string& token) {
    Put(os, token);
    Put(os, " ");
}

}  // namespace

int SWPropertyController::ClientCount() {
    if (!GetPrimaryClient()) return 0;
    return GetSecondaryClient() ? 2 : 1;
}

void SWPropertyController::UnregisterSources() {
    SWMidiControlServer& server = SWMidiControlServer::Instance();
    std::lock_guard<plat::PiMutex> hold(server.Lock());
    for (SWMidiControlClient* client : {GetPrimaryClient(), GetSecondaryClient()})
        if (client) client->SetSource(SWMidiControlClient::TypeNone, client->GetChannel(), client->GetNumber());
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

std::istream& SWPropertyController::ReadFromText(std::istream& is) {
    Settings settings;
    if (!ReadSettings(is, settings)) return is;
    const int count = ClientCount();
    std::array<Source, 2> sources{};
    for (int i = 0; i < count; ++i) {
        Source& s = sources[static_cast<std::size_t>(i)];
        if (!ReadSource(is, s)) return is;
        if (!SWMidiControlClient::IsValidSource(s.type, s.channel, s.number)) {
            Fail(is);
            return is;
        }
    }
    if (!ReadRecords(is)) {
        if (is) Fail(is);
        return is;
    }
    settings_ = settings;
    SWMidiControlClient* clients[2] = {GetPrimaryClient(), GetSecondaryClient()};
    for (int i = 0; i < count; ++i) {
        const Source& s = sources[static_cast<std::size_t>(i)];
        clients[i]->SetSource(s.type, s.channel, s.number);
    }
    return is;
}

bool SWPropertyController::SkipText(std::istream& is) {
    Settings ignored;
    if (!ReadSettings(is, ignored)) return false;
    // One source, or two for a range controller, then the optional list.
    for (int i = 0; i < 2; ++i) {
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
