#include "core/patch/SWPropControllerTable.h"

#include <mutex>

#include "core/signal/PropertyText.h"

SWPropControllerTable::~SWPropControllerTable() { UnregisterAll(); }

void SWPropControllerTable::UnregisterAll() {
    SWMidiControlServer& server = SWMidiControlServer::Instance();
    std::lock_guard<plat::PiMutex> hold(server.Lock());
    auto off = [](SWPropertyController* c) {
        if (!c) return;
        for (SWMidiControlClient* client : {c->GetPrimaryClient(), c->GetSecondaryClient()})
            if (client) client->SetSource(SWMidiControlClient::TypeNone, client->GetChannel(), client->GetNumber());
    };
    off(presetController_.get());
    for (auto& c : controllers_) off(c.get());
}

std::ostream& SWPropControllerTable::WriteToText(std::ostream& os) const {
    if (presetController_) {
        presetController_->WriteToText(os);
        proptext::Put(os, " ");
    } else {
        proptext::Put(os, ". ");
    }
    if (controllers_.empty()) {
        proptext::Put(os, "*");
        return os;
    }
    for (const auto& c : controllers_) {
        if (c) {
            c->WriteToText(os);
            proptext::Put(os, " ");
        } else {
            proptext::Put(os, ". ");
        }
    }
    return os;
}

std::istream& SWPropControllerTable::ReadFromText(std::istream& is) {
    // No controller kind can be made here yet: only the text of a table
    // without controllers reads; any entry is skipped and reported.
    char c;
    bool bad = false;
    if (!proptext::GetNonBlank(is, c)) return is;
    if (c != '.') {
        is.putback(c);
        if (!SWPropertyController::SkipText(is)) return is;
        bad = true;
    }
    if (!proptext::GetNonBlank(is, c)) return is;
    if (c != '*') {
        is.putback(c);
        bad = true;
    }
    if (bad) is.setstate(std::ios::failbit);
    return is;
}

std::istream& operator>>(std::istream& is, SWPropControllerTable& table) { return table.ReadFromText(is); }
std::ostream& operator<<(std::ostream& os, const SWPropControllerTable& table) { return table.WriteToText(os); }
