/*
 * Gives each new contraption a name that no live one holds, and remembers in a bit set which
 * numbers this type has handed out. MakeInstanceName checks a candidate against both the bit set
 * and the factory's names, then marks its number; ReleaseInstanceNumber clears that mark later.
 * Names are not registered here, so the caller must register the contraption before it asks for
 * another name.
 */
#include "core/patch/SWContraptionMaker.h"

#include "core/document/DocumentText.h"
#include "core/patch/SWContraptionFactory.h"
#include "platform/seams/help.h"

namespace {

// The number of a name that ends in "_" and one to nine digits; 0 otherwise.
int TrailingNumber(std::string_view name) {
    std::size_t digits = 0;
    // Nine digits at most keep the result within an int. "Osc_12" gives 12 and "Osc_007" gives 7,
    // but ten digits give 0, because the character before the ninth is then a digit.
    while (digits < name.size() && digits < 9) {
        const char c = name[name.size() - 1 - digits];
        if (c < '0' || c > '9') break;
        ++digits;
    }
    // A name of digits alone must be caught before the index is computed, which would wrap below
    // zero.
    if (digits == 0 || digits == name.size() || name[name.size() - 1 - digits] != '_') return 0;
    int n = 0;
    for (std::size_t i = name.size() - digits; i < name.size(); ++i) n = n * 10 + (name[i] - '0');
    return n;
}

}  // namespace

bool SWContraptionMaker::NumberSet::IsUsed(int n) const {
    if (n < 1) return false;
    const std::size_t bit = static_cast<std::size_t>(n - 1);
    // Number 33 is bit 32, so word 1, bit 0. A number past the end of the words counts as free.
    return bit / 32 < words_.size() && (words_[bit / 32] >> (bit % 32) & 1u) != 0;
}

void SWContraptionMaker::NumberSet::Mark(int n) {
    if (n < 1 || n > kMaxNumber) return;
    const std::size_t bit = static_cast<std::size_t>(n - 1);
    if (bit / 32 >= words_.size()) words_.resize(bit / 32 + 1, 0);
    words_[bit / 32] |= 1u << (bit % 32);
}

void SWContraptionMaker::NumberSet::Release(int n) {
    // This also keeps the index within the words and makes releasing 0, the number of an
    // unnumbered name, do nothing.
    if (!IsUsed(n)) return;
    const std::size_t bit = static_cast<std::size_t>(n - 1);
    words_[bit / 32] &= ~(1u << (bit % 32));
}

void SWContraptionMaker::NumberSet::Clear() { words_.assign(32, 0); }

SWContraptionMaker::SWContraptionMaker(std::string_view typeName, std::string_view category, int helpContext,
                                       bool oneInstance)
    : typeName_(typeName), category_(category), helpContext_(helpContext), oneInstance_(oneInstance) {}

SWContraptionMaker::~SWContraptionMaker() {
    // UnregisterMaker reads the type name, which is still alive in this base destructor.
    if (SWContraptionFactory* f = SWContraptionFactory::Existing()) f->UnregisterMaker(*this);
}

plat::EditorWindow* SWContraptionMaker::CreateForm(SWContraption&) { return nullptr; }

void SWContraptionMaker::ShowHelp() const {
    if (helpContext_ != 0) plat::Help().ShowContext(helpContext_);
}

void SWContraptionMaker::ResetInstanceNumbers() { numbers_.Clear(); }

std::string SWContraptionMaker::MakeInstanceName(std::string_view requestedName, int& number) {
    number = 0;
    const SWContraptionFactory& factory = SWContraptionFactory::Instance();
    // Documents, connections and controllers name contraptions by single tokens.
    if (!IsTokenName(requestedName)) requestedName = {};
    // Names must be unique across every type: connections and controllers
    // find their contraptions by name.
    if (oneInstance_) {
        if (!requestedName.empty() && !factory.IsNameInUse(requestedName)) return std::string(requestedName);
        // With both the requested and the plain type name taken, even a one-instance type goes on
        // to the numbered names below.
        if (!factory.IsNameInUse(typeName_)) return typeName_;
    } else if (!requestedName.empty()) {
        const int n = TrailingNumber(requestedName);
        // The part before the number is not compared with the type name: "Foo_7" can be kept by
        // another type and takes its number 7.
        if (n >= 1 && n <= kMaxNumber && !numbers_.IsUsed(n) && !factory.IsNameInUse(requestedName)) {
            numbers_.Mark(n);
            number = n;
            return std::string(requestedName);
        }
    }
    for (int n = 1; n <= kMaxNumber; ++n) {
        if (numbers_.IsUsed(n)) continue;
        std::string name = typeName_ + "_" + std::to_string(n);
        // A number free in this type can still be in a name held by another type; it is passed
        // over without a mark.
        if (factory.IsNameInUse(name)) continue;
        numbers_.Mark(n);
        number = n;
        return name;
    }
    // Over a million live instances of one type: nothing is recorded, and the
    // name is still unique because every number below is taken.
    return typeName_ + "_" + std::to_string(kMaxNumber + 1);
}

void SWContraptionMaker::ReleaseInstanceNumber(int number) { numbers_.Release(number); }
