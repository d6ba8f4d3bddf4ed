#pragma once
// Properties: the typed parameters of a signal processor.
//
// The user-interface and MIDI threads write values; the audio thread reads
// them once per block. The changed bit is the whole hand-over between them:
// - a writer stores the value first and then sets the bit (release);
// - the processor takes the bit (TakeChanged, acquire) before it reads the
//   value, so a write that lands in between is read now or flagged again.
// Flags and every value but text live in lock-free atomics, so the audio
// thread never sees a torn double, range or eight-value set.
//
// The text of an MGCStringProperty is written and read on the user-interface
// thread only; a processor that needs a text hands that work to the
// user-interface thread.
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

class MGProperty {
public:
    // Kind codes (bits 0-11 of the flags word).
    static constexpr std::uint16_t KindBool = 0;
    static constexpr std::uint16_t KindInt = 1;
    static constexpr std::uint16_t KindDouble = 2;
    static constexpr std::uint16_t KindRange = 3;
    static constexpr std::uint16_t KindCString = 5;
    static constexpr std::uint16_t Kind8Chars = 6;
    static constexpr std::uint16_t KindMask = 0x0fff;
    static constexpr std::uint16_t ChangedBit = 0x4000;
    // Taking a change clears bit 12 along with the changed bit.
    static constexpr std::uint16_t TakenBits = 0x5000;

    virtual ~MGProperty() = default;
    MGProperty& operator=(const MGProperty&) = delete;

    // A new property of the same kind and value, changed bit set.
    virtual std::unique_ptr<MGProperty> Clone() const = 0;
    // Copies other's value and sets the changed bit when other is of the same
    // kind; does nothing otherwise.
    virtual void Assign(const MGProperty& other) = 0;
    // Reads the value's text form. The changed bit is set even when the read
    // fails; a failure leaves the stream failed or bad.
    virtual void Read(std::istream& is) = 0;
    // Writes the value's text form; flags untouched.
    virtual void Write(std::ostream& os) const = 0;

    std::uint16_t GetFlags() const { return flags_.load(std::memory_order_acquire); }
    std::uint16_t GetKind() const { return GetFlags() & KindMask; }
    bool IsChanged() const { return (GetFlags() & ChangedBit) != 0; }

    // For the processor: clears the changed bit (and bit 12) and tells whether
    // it was set. Read the value after this call, never before.
    bool TakeChanged() {
        return (flags_.fetch_and(static_cast<std::uint16_t>(~TakenBits), std::memory_order_acquire) &
                ChangedBit) != 0;
    }
    void ClearChanged() { TakeChanged(); }
    void MarkChanged() { flags_.fetch_or(ChangedBit, std::memory_order_release); }

protected:
    constexpr explicit MGProperty(std::uint16_t kind) : flags_(static_cast<std::uint16_t>(kind | ChangedBit)) {}
    // A copy has the source's kind and the changed bit.
    MGProperty(const MGProperty& other) : flags_(static_cast<std::uint16_t>(other.GetKind() | ChangedBit)) {}

private:
    std::atomic<std::uint16_t> flags_;
};

class MGBoolProperty final : public MGProperty {
public:
    constexpr explicit MGBoolProperty(bool value) : MGProperty(KindBool), value_(value) {}
    MGBoolProperty(const MGBoolProperty& other) : MGProperty(other), value_(other.GetValue()) {}

    std::unique_ptr<MGProperty> Clone() const override;
    void Assign(const MGProperty& other) override;
    // "0" or "1"; anything else fails the stream and the value becomes 0.
    void Read(std::istream& is) override;
    void Write(std::ostream& os) const override;

    bool GetValue() const { return value_.load(std::memory_order_relaxed); }
    void Set(const MGBoolProperty& other) { SetValue(other.GetValue()); }
    void SetValue(bool value) {
        value_.store(value, std::memory_order_relaxed);
        MarkChanged();
    }

private:
    std::atomic<bool> value_;
};

class MGIntProperty final : public MGProperty {
public:
    constexpr explicit MGIntProperty(std::int32_t value) : MGProperty(KindInt), value_(value) {}
    MGIntProperty(const MGIntProperty& other) : MGProperty(other), value_(other.GetValue()) {}

    std::unique_ptr<MGProperty> Clone() const override;
    void Assign(const MGProperty& other) override;
    void Read(std::istream& is) override;
    void Write(std::ostream& os) const override;

    std::int32_t GetValue() const { return value_.load(std::memory_order_relaxed); }
    void Set(const MGIntProperty& other) { SetValue(other.GetValue()); }
    void SetValue(std::int32_t value) {
        value_.store(value, std::memory_order_relaxed);
        MarkChanged();
    }

private:
    std::atomic<std::int32_t> value_;
};

// Not final: a hosted plug-in's value (MGFloatValueProperty) is a double of
// its own text form.
class MGDoubleProperty : public MGProperty {
public:
    constexpr explicit MGDoubleProperty(double value) : MGProperty(KindDouble), value_(value) {}
    MGDoubleProperty(const MGDoubleProperty& other) : MGProperty(other), value_(other.GetValue()) {}

    std::unique_ptr<MGProperty> Clone() const override;
    void Assign(const MGProperty& other) override;
    void Read(std::istream& is) override;
    void Write(std::ostream& os) const override;

    double GetValue() const { return value_.load(std::memory_order_relaxed); }
    void Set(const MGDoubleProperty& other) { SetValue(other.GetValue()); }
    void SetValue(double value) {
        value_.store(value, std::memory_order_relaxed);
        MarkChanged();
    }
    // A value the processor shows of its own (a play position): stored without
    // the changed bit, so that it is never taken back as a request, and a
    // request already flagged stays flagged.
    void Publish(double value) { value_.store(value, std::memory_order_relaxed); }

private:
    std::atomic<double> value_;
    static_assert(std::atomic<double>::is_always_lock_free);
};

class MGRangeProperty final : public MGProperty {
public:
    struct Range {
        float low;
        float high;
    };

    constexpr MGRangeProperty(float low, float high) : MGProperty(KindRange), value_(Pack({low, high})) {}
    MGRangeProperty(const MGRangeProperty& other) : MGProperty(other), value_(Pack(other.GetValue())) {}

    std::unique_ptr<MGProperty> Clone() const override;
    void Assign(const MGProperty& other) override;
    // Two numbers; each is stored only when it parsed.
    void Read(std::istream& is) override;
    void Write(std::ostream& os) const override;

    // Low and high from one load, so they always belong together.
    Range GetValue() const { return std::bit_cast<Range>(value_.load(std::memory_order_relaxed)); }
    float GetLow() const { return GetValue().low; }
    float GetHigh() const { return GetValue().high; }
    void Set(const MGRangeProperty& other) { Store(other.GetValue()); }
    void SetValue(float low, float high) { Store({low, high}); }

private:
    static constexpr std::uint64_t Pack(Range r) { return std::bit_cast<std::uint64_t>(r); }
    void Store(Range r) {
        value_.store(Pack(r), std::memory_order_relaxed);
        MarkChanged();
    }

    std::atomic<std::uint64_t> value_;
    static_assert(std::atomic<std::uint64_t>::is_always_lock_free);
};

// Eight signed 8-bit values (a sequencer's notes).
class MG8CharsProperty final : public MGProperty {
public:
    using Values = std::array<std::int8_t, 8>;

    constexpr explicit MG8CharsProperty(const Values& values) : MGProperty(Kind8Chars), value_(Pack(values)) {}
    // All eight values alike.
    constexpr explicit MG8CharsProperty(std::int8_t each) : MG8CharsProperty(Fill(each)) {}
    MG8CharsProperty(const MG8CharsProperty& other) : MGProperty(other), value_(Pack(other.GetValue())) {}

    std::unique_ptr<MGProperty> Clone() const override;
    void Assign(const MGProperty& other) override;
    // Eight integers, each stored as its low 8 bits; the values read before a
    // failure are stored, the others kept.
    void Read(std::istream& is) override;
    void Write(std::ostream& os) const override;

    Values GetValue() const { return std::bit_cast<Values>(value_.load(std::memory_order_relaxed)); }
    // Value i (0..7); 0 for any other index.
    std::int8_t Get(int i) const { return i >= 0 && i < 8 ? GetValue()[static_cast<std::size_t>(i)] : 0; }
    void Set(const MG8CharsProperty& other);
    // Writes value i (0..7) and sets the changed bit; other indices are ignored.
    void SetAt(int i, std::int8_t value);

private:
    static constexpr std::uint64_t Pack(const Values& v) { return std::bit_cast<std::uint64_t>(v); }
    static constexpr Values Fill(std::int8_t each) { return {each, each, each, each, each, each, each, each}; }

    std::atomic<std::uint64_t> value_;
};

class MGCStringProperty;

// Told on the user-interface thread each time a text is written (set to another text, assigned
// or read), after the text and its changed bit are stored: work on the new text, such as
// loading the file it names, can start at once instead of at the processor's next block.
class MGTextWatcher {
public:
    virtual void TextWritten(MGCStringProperty& text) = 0;

protected:
    ~MGTextWatcher() = default;
};

// An owned text. User-interface thread only (see the top of this file).
class MGCStringProperty final : public MGProperty {
public:
    // nullptr stands for "none", which writes like the empty text.
    explicit MGCStringProperty(const char* value);
    MGCStringProperty(const MGCStringProperty& other);

    std::unique_ptr<MGProperty> Clone() const override;
    // Always copies and sets the changed bit.
    void Assign(const MGProperty& other) override;
    // A quoted text. A first character other than '"' makes the stream bad;
    // input that ends inside the quotes fails it; both keep the old text.
    void Read(std::istream& is) override;
    void Write(std::ostream& os) const override;

    // The text; empty for none.
    const std::string& GetValue() const { return text_; }
    // An equal text (or none over none or the empty text) changes nothing and
    // leaves the changed bit as it was.
    void Set(const MGCStringProperty& other);
    void SetValue(const char* value);  // nullptr: none
    void SetValue(std::string_view value);

    // One watcher at most, or none; a copy has none.
    void SetWatcher(MGTextWatcher* watcher) { watcher_ = watcher; }

private:
    void Replace(std::string_view text, bool none);
    void Written();

    std::string text_;
    bool none_;
    MGTextWatcher* watcher_ = nullptr;
};

// Handed out by property tables for an unknown name or an index out of range.
// Holds true until something writes it; nothing reads it as a parameter.
extern MGBoolProperty MGNullProperty;
