/*
 * Builds a contraption's controllers when they are first asked for and turns the whole set into
 * text and back. The slots run parallel to the processor's property table, so an entry's position
 * in the text is what ties it to its property. Reading makes its controllers through the same
 * lookup as other callers, so a text can't put one on a property that is refused there. Teardown
 * takes the sources off the MIDI server before the slots are deleted.
 */
#include "core/patch/SWPropControllerTable.h"

#include <algorithm>
#include <mutex>

#include "core/patch/MGSignalProcessor.h"
#include "core/patch/SWContraption.h"

#include "core/signal/PropertyText.h"

SWPropControllerTable::~SWPropControllerTable() { UnregisterAll(); }

// Holds the server lock over the whole sweep, so no message is dispatched while some controllers
// are registered and others are not. Each UnregisterSources takes the same lock again, which works
// because the mutex is recursive.
void SWPropControllerTable::UnregisterAll() {
    SWMidiControlServer& server = SWMidiControlServer::Instance();
    std::lock_guard<plat::PiMutex> hold(server.Lock());
    if (presetController_) presetController_->UnregisterSources();
    for (auto& c : controllers_)
        if (c) c->UnregisterSources();
}

std::ostream& SWPropControllerTable::WriteToText(std::ostream& os) const {
    if (presetController_) {
        presetController_->WriteToText(os);
        proptext::Put(os, " ");
    } else {
        proptext::Put(os, ". ");
    }
    // An empty vector and a vector of null slots are written differently: "*" for the first, one
    // ". " per slot for the second.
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

SWPresetPropController& SWPropControllerTable::GetPresetController() {
    if (!presetController_) presetController_ = std::make_unique<SWPresetPropController>(*this);
    return *presetController_;
}

SWPropertyController* SWPropControllerTable::GetController(int index) {
    MGPropertyTable& table = owner_.GetProcessor()->GetPropertyTable();
    const int count = table.GetCount();
    if (index < 0 || index >= count) return nullptr;
    // The vector only grows. Resizing moves the unique_ptrs and not the controllers, so references
    // handed out earlier stay valid. It happens before the equal-limits test, so a refused
    // property still leaves slots behind.
    if (controllers_.size() < static_cast<std::size_t>(count)) controllers_.resize(static_cast<std::size_t>(count));
    auto& slot = controllers_[static_cast<std::size_t>(index)];
    if (slot) return slot.get();
    const MGPropertyInfo& info = table.GetInfo(index);
    if (info.minimum == info.maximum) return nullptr;
    MGProperty& property = table.GetProperty(index);
    // By the property's class rather than its flags, so a property of an
    // unexpected class never gets a controller of the wrong kind.
    if (auto* b = dynamic_cast<MGBoolProperty*>(&property))
        slot = std::make_unique<SWBoolPropController>(*this, index, *b);
    else if (auto* i = dynamic_cast<MGIntProperty*>(&property))
        slot = std::make_unique<SWIntegerPropController>(*this, index, *i, info.minimum, info.maximum);
    else if (auto* d = dynamic_cast<MGDoubleProperty*>(&property))
        slot = std::make_unique<SWDoublePropController>(*this, index, *d, info.minimum, info.maximum);
    else if (auto* r = dynamic_cast<MGRangeProperty*>(&property))
        slot = std::make_unique<SWRangePropController>(*this, index, *r, static_cast<float>(info.minimum),
                                                       static_cast<float>(info.maximum));
    return slot.get();
}

std::istream& SWPropControllerTable::ReadFromText(std::istream& is) {
    char c;
    if (!proptext::GetNonBlank(is, c)) return is;
    if (c != '.') {
        is.putback(c);
        // Remembered so that a failed read discards only a preset controller made here; one that
        // existed before stays.
        const bool made = !presetController_;
        GetPresetController().ReadFromText(is);
        if (!is) {
            if (made) presetController_.reset();
            return is;
        }
    }
    if (!proptext::GetNonBlank(is, c) || c == '*') return is;
    is.putback(c);

    const bool hadSlots = !controllers_.empty();
    const int count = owner_.GetProcessor()->GetPropertyTable().GetCount();
    bool skipped = false;
    for (int i = 0; i < count; ++i) {
        if (!proptext::GetNonBlank(is, c)) break;
        if (c == '.') continue;
        is.putback(c);
        const auto slot = static_cast<std::size_t>(i);
        // Must be taken before GetController, which fills the slot. On a malformed entry it
        // decides whether the controller is new and has to go.
        const bool existed = slot < controllers_.size() && controllers_[slot];
        SWPropertyController* controller = GetController(i);
        if (!controller) {
            // An entry where no controller can be: read past it, keep the rest.
            skipped = true;
            if (!SWPropertyController::SkipText(is)) break;
            continue;
        }
        if (!controller->ReadFromText(is)) {
            if (!existed) controllers_[slot].reset();
            break;
        }
    }
    // Reading makes exactly the controllers the text names.
    if (!hadSlots && std::none_of(controllers_.begin(), controllers_.end(), [](const auto& p) { return p != nullptr; }))
        controllers_.clear();
    // Set only after the loop, because a failed stream would refuse to read the entries that
    // follow the skipped one.
    if (skipped) is.setstate(std::ios::failbit);
    return is;
}

std::istream& operator>>(std::istream& is, SWPropControllerTable& table) { return table.ReadFromText(is); }
std::ostream& operator<<(std::ostream& os, const SWPropControllerTable& table) { return table.WriteToText(os); }
