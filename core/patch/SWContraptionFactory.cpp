/*
 * Keeps makers and live contraptions as plain pointers, each kind in a list for access by position
 * and in a map for access by name. A creation call finds a maker by index or type name and hands
 * the work to its CreateContraption. Lists and maps are changed in pairs, so an object that goes
 * must be unregistered before its memory is freed.
 */
#include "core/patch/SWContraptionFactory.h"

#include <algorithm>
#include <iterator>

#include "core/document/DocumentText.h"
#include "core/patch/MGSignalProcessor.h"
#include "core/patch/SWContraption.h"
#include "core/patch/SWContraptionMaker.h"
#include "core/patch/SWUnknownContraptionTypeError.h"
#include "core/signal/MGDynSigContext.h"

namespace {
// Lives on the heap and is never destroyed at exit, so that makers, which are
// static objects, can still leave it from their destructors.
SWContraptionFactory* g_factory = nullptr;
}  // namespace

SWContraptionFactory& SWContraptionFactory::Instance() {
    if (!g_factory) g_factory = new SWContraptionFactory;
    return *g_factory;
}

// Maker destructors ask here, so a maker that dies after Destroy does not bring an empty factory
// into being.
SWContraptionFactory* SWContraptionFactory::Existing() { return g_factory; }

void SWContraptionFactory::Destroy() {
    SWContraptionFactory* f = g_factory;
    g_factory = nullptr;
    if (!f) return;
    // The makers outlive the factory, so their indices go back to -1 and they can be registered
    // again with a new one.
    for (SWContraptionMaker* m : f->makers_) m->index_ = -1;
    delete f;
}

int SWContraptionFactory::RegisterMaker(SWContraptionMaker& maker) {
    // The search compares addresses, not type names: two makers named "A" get indices 0 and 1,
    // while the emplace below leaves "A" pointing to the first.
    const auto it = std::find(makers_.begin(), makers_.end(), &maker);
    if (it != makers_.end()) return static_cast<int>(it - makers_.begin());
    makers_.push_back(&maker);
    makersByName_.emplace(maker.GetTypeName(), &maker);
    maker.index_ = static_cast<int>(makers_.size()) - 1;
    return maker.index_;
}

void SWContraptionFactory::UnregisterMaker(SWContraptionMaker& maker) {
    const auto it = std::find(makers_.begin(), makers_.end(), &maker);
    if (it == makers_.end()) return;
    makers_.erase(it);
    maker.index_ = -1;
    // Every stored index must match its place in the list: when the maker at 1 of 0, 1, 2 goes,
    // the last one changes from 2 to 1.
    for (std::size_t i = 0; i < makers_.size(); ++i) makers_[i]->index_ = static_cast<int>(i);
    const auto byName = makersByName_.find(maker.GetTypeName());
    // A maker hidden behind an earlier one of the same name has no entry here, so the earlier
    // one's must stay.
    if (byName != makersByName_.end() && byName->second == &maker) {
        makersByName_.erase(byName);
        // Another maker of the same type name now answers for it.
        for (SWContraptionMaker* m : makers_)
            if (m->GetTypeName() == maker.GetTypeName()) {
                makersByName_.emplace(m->GetTypeName(), m);
                break;
            }
    }
}

SWContraptionMaker* SWContraptionFactory::GetMaker(int i) const {
    return i >= 0 && i < GetMakerCount() ? makers_[static_cast<std::size_t>(i)] : nullptr;
}

SWContraptionMaker* SWContraptionFactory::FindMaker(std::string_view typeName) const {
    const auto it = makersByName_.find(typeName);
    return it == makersByName_.end() ? nullptr : it->second;
}

SWContraption* SWContraptionFactory::CreateByIndex(int i, std::string_view requestedName) {
    SWContraptionMaker* maker = GetMaker(i);
    return maker ? maker->CreateContraption(requestedName) : nullptr;
}

SWContraption* SWContraptionFactory::CreateByType(std::string_view typeName, std::string_view requestedName) {
    SWContraptionMaker* maker = FindMaker(typeName);
    if (!maker) throw SWUnknownContraptionTypeError(typeName);
    return maker->CreateContraption(requestedName);
}

SWContraption* SWContraptionFactory::ReadContraption(std::istream& is, MGDynSigContext& context) {
    std::string typeName, instanceName;
    if (!ReadToken(is, typeName) || !ReadToken(is, instanceName)) return nullptr;
    SWContraption* c = CreateByType(typeName, instanceName);
    if (!c) return nullptr;
    // The context is attached before ReadFromText, so the rest of the line is read with the
    // processor already in it.
    c->GetProcessor()->SetContext(&context);
    c->ReadFromText(is);
    return c;
}

int SWContraptionFactory::GetContraptionCount() const {
    contraptions_.CloseUp();
    return static_cast<int>(contraptions_.Count());
}

SWContraption* SWContraptionFactory::GetContraption(int i) const {
    // The count in this test closes up the list before the element is read: after the middle one
    // of three goes, index 1 gives the former third.
    return i >= 0 && i < GetContraptionCount() ? contraptions_[static_cast<std::size_t>(i)] : nullptr;
}

SWContraption* SWContraptionFactory::FindContraption(std::string_view instanceName) const {
    const auto it = contraptionsByName_.find(instanceName);
    return it == contraptionsByName_.end() ? nullptr : it->second;
}

void SWContraptionFactory::RegisterContraption(SWContraption& contraption) {
    contraptions_.Append(&contraption);
    // The name is the key for removal too, so it must not change while the contraption is
    // registered, or its entry would stay behind.
    contraptionsByName_.emplace(contraption.GetName(), &contraption);
}

void SWContraptionFactory::UnregisterContraption(SWContraption& contraption) {
    // The last made goes at once, as when a document is cleared; any other leaves its slot.
    contraptions_.Vacate(&contraption);
    // Only its own entry: a name is never taken from another contraption.
    const auto byName = contraptionsByName_.find(contraption.GetName());
    if (byName != contraptionsByName_.end() && byName->second == &contraption) contraptionsByName_.erase(byName);
}

void SWContraptionFactory::ResetInstanceNumbers() {
    // Only the recorded numbers are cleared; MakeInstanceName still passes over names that live
    // contraptions hold.
    for (SWContraptionMaker* m : makers_) m->ResetInstanceNumbers();
}
