/*
 * Implements cloning, assignment and text conversion for the property kinds. The numeric kinds
 * store their whole value in one atomic before MarkChanged(), so a processor that takes the bit
 * also sees the value. Text is a plain string, and its writes end in Written(), which sets the bit
 * and then calls the watcher.
 */
#include "core/signal/MGProperty.h"

#include "core/signal/PropertyText.h"

// Constant-initialised, so tables built during static initialisation of any
// other unit can hand it out.
constinit MGBoolProperty MGNullProperty{true};

namespace {

// Assign for the kinds whose Set always copies: same kind code, same class.
template <typename Kind>
void AssignSameKind(Kind& self, const MGProperty& other) {
    // The kind test is what makes the unchecked cast valid, so a kind code must not be shared by
    // unrelated classes. A class derived from MGDoubleProperty carries the double code and still
    // passes.
    if (other.GetKind() == self.GetKind()) self.Set(static_cast<const Kind&>(other));
}

}  // namespace

// Bool

std::unique_ptr<MGProperty> MGBoolProperty::Clone() const { return std::make_unique<MGBoolProperty>(*this); }

void MGBoolProperty::Assign(const MGProperty& other) { AssignSameKind(*this, other); }

void MGBoolProperty::Read(std::istream& is) {
    std::int32_t v = 0;
    // A number such as 2 parses but is refused here, and the next line then stores false; the
    // other numeric kinds keep their old value when nothing parses.
    if (proptext::ReadInt(is, v) && v != 0 && v != 1) is.setstate(std::ios::failbit);
    value_.store(is && v == 1, std::memory_order_relaxed);
    MarkChanged();
}

void MGBoolProperty::Write(std::ostream& os) const { proptext::Put(os, GetValue() ? "1" : "0"); }

// Int

std::unique_ptr<MGProperty> MGIntProperty::Clone() const { return std::make_unique<MGIntProperty>(*this); }

void MGIntProperty::Assign(const MGProperty& other) { AssignSameKind(*this, other); }

void MGIntProperty::Read(std::istream& is) {
    std::int32_t v;
    if (proptext::ReadInt(is, v)) value_.store(v, std::memory_order_relaxed);
    MarkChanged();
}

void MGIntProperty::Write(std::ostream& os) const { proptext::Put(os, proptext::FormatInt(GetValue())); }

// Double

std::unique_ptr<MGProperty> MGDoubleProperty::Clone() const { return std::make_unique<MGDoubleProperty>(*this); }

void MGDoubleProperty::Assign(const MGProperty& other) { AssignSameKind(*this, other); }

void MGDoubleProperty::Read(std::istream& is) {
    double v;
    if (proptext::ReadDouble(is, v)) value_.store(v, std::memory_order_relaxed);
    MarkChanged();
}

void MGDoubleProperty::Write(std::ostream& os) const { proptext::Put(os, proptext::FormatDouble(GetValue())); }

// Range

std::unique_ptr<MGProperty> MGRangeProperty::Clone() const { return std::make_unique<MGRangeProperty>(*this); }

void MGRangeProperty::Assign(const MGProperty& other) { AssignSameKind(*this, other); }

void MGRangeProperty::Read(std::istream& is) {
    Range r = GetValue();
    // High is tried only after low has parsed, so a text that breaks off after "0.25" changes low
    // and keeps high.
    if (proptext::ReadFloat(is, r.low)) proptext::ReadFloat(is, r.high);
    value_.store(Pack(r), std::memory_order_relaxed);
    MarkChanged();
}

void MGRangeProperty::Write(std::ostream& os) const {
    const Range r = GetValue();
    proptext::Put(os, proptext::FormatDouble(r.low) + " " + proptext::FormatDouble(r.high));
}

// Eight values

std::unique_ptr<MGProperty> MG8CharsProperty::Clone() const { return std::make_unique<MG8CharsProperty>(*this); }

void MG8CharsProperty::Assign(const MGProperty& other) { AssignSameKind(*this, other); }

void MG8CharsProperty::Set(const MG8CharsProperty& other) {
    value_.store(Pack(other.GetValue()), std::memory_order_relaxed);
    MarkChanged();
}

void MG8CharsProperty::SetAt(int i, std::int8_t value) {
    if (i < 0 || i >= 8) return;
    // Another thread may write a different one of the eight values meanwhile. A failed exchange
    // reloads old, and the loop rebuilds the set from it, so simultaneous writes to values 2 and 6
    // both survive.
    std::uint64_t old = value_.load(std::memory_order_relaxed);
    Values v;
    do {
        v = std::bit_cast<Values>(old);
        v[static_cast<std::size_t>(i)] = value;
    } while (!value_.compare_exchange_weak(old, Pack(v), std::memory_order_relaxed));
    MarkChanged();
}

void MG8CharsProperty::Read(std::istream& is) {
    Values v = GetValue();
    for (auto& each : v) {
        std::int32_t n;
        if (!proptext::ReadInt(is, n)) break;
        // For example, 200 is stored as -56.
        each = static_cast<std::int8_t>(n);  // the low 8 bits
    }
    value_.store(Pack(v), std::memory_order_relaxed);
    MarkChanged();
}

void MG8CharsProperty::Write(std::ostream& os) const {
    std::string text;
    for (std::int8_t each : GetValue()) text += proptext::FormatInt(each) + " ";
    proptext::Put(os, text);
}

// Text

MGCStringProperty::MGCStringProperty(const char* value)
    : MGProperty(KindCString), text_(value ? value : ""), none_(value == nullptr) {}

// The watcher is not copied, so storing into a preset's clone notifies nobody, while recalling
// into the table's property does.
MGCStringProperty::MGCStringProperty(const MGCStringProperty& other)
    : MGProperty(other), text_(other.text_), none_(other.none_) {}

std::unique_ptr<MGProperty> MGCStringProperty::Clone() const { return std::make_unique<MGCStringProperty>(*this); }

// Bypasses the equality test in Replace(), so recalling a preset with an unchanged text still sets
// the bit and calls the watcher.
void MGCStringProperty::Assign(const MGProperty& other) {
    if (other.GetKind() != GetKind()) return;
    const auto& source = static_cast<const MGCStringProperty&>(other);
    text_ = source.text_;
    none_ = source.none_;
    Written();
}

// The bit is set before the call, so a watcher that clears it while handling the text leaves it
// cleared.
void MGCStringProperty::Written() {
    MarkChanged();
    if (watcher_) watcher_->TextWritten(*this);
}

void MGCStringProperty::Replace(std::string_view text, bool none) {
    // None over an empty text returns early and none_ stays false. The reverse, an empty text over
    // none, does count as a write.
    if (none) {
        if (none_ || text_.empty()) return;
    } else if (!none_ && text_ == text) {
        return;
    }
    text_ = text;
    none_ = none;
    Written();
}

void MGCStringProperty::Set(const MGCStringProperty& other) { Replace(other.text_, other.none_); }

// A null pointer is replaced before the string_view is made, since building one from null is
// undefined.
void MGCStringProperty::SetValue(const char* value) { Replace(value ? value : "", value == nullptr); }

void MGCStringProperty::SetValue(std::string_view value) { Replace(value, false); }

void MGCStringProperty::Read(std::istream& is) {
    std::string text;
    // Parsing goes into a local string so that a failure cannot damage the old text; the watcher
    // is told even then.
    if (proptext::ReadQuoted(is, text)) {
        text_ = std::move(text);
        none_ = false;
    }
    Written();
}

// None is written as an empty text, so reading it back gives an empty text that is no longer none.
void MGCStringProperty::Write(std::ostream& os) const { proptext::Put(os, proptext::Quote(text_)); }
