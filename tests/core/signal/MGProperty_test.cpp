#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <locale>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/signal/MGProperty.h"

namespace {

std::string Text(const MGProperty& p) {
    std::ostringstream os;
    p.Write(os);
    return os.str();
}

// Reads text into p; returns the stream state afterwards.
std::ios::iostate ReadText(MGProperty& p, const std::string& text) {
    std::istringstream is(text);
    p.Read(is);
    return is.rdstate() & (std::ios::failbit | std::ios::badbit);
}

// A text made with every kind, one value each.
std::vector<std::unique_ptr<MGProperty>> OneOfEach() {
    std::vector<std::unique_ptr<MGProperty>> all;
    all.push_back(std::make_unique<MGBoolProperty>(true));
    all.push_back(std::make_unique<MGIntProperty>(-42));
    all.push_back(std::make_unique<MGDoubleProperty>(0.1));
    all.push_back(std::make_unique<MGRangeProperty>(0.1f, 2.5f));
    all.push_back(std::make_unique<MGCStringProperty>("a\"b\\c"));
    all.push_back(std::make_unique<MG8CharsProperty>(MG8CharsProperty::Values{1, -2, 3, -128, 127, 0, 36, 9}));
    return all;
}

}  // namespace

TEST(MGProperty, NewPropertiesAndClonesCarryKindAndChangedBit) {
    const std::uint16_t kinds[] = {0, 1, 2, 3, 5, 6};
    auto all = OneOfEach();
    for (std::size_t i = 0; i < all.size(); ++i) {
        MGProperty& p = *all[i];
        EXPECT_EQ(p.GetFlags(), kinds[i] | 0x4000);
        EXPECT_TRUE(p.TakeChanged());
        EXPECT_FALSE(p.TakeChanged());
        EXPECT_EQ(p.GetFlags(), kinds[i]);  // only the kind code is left

        auto copy = p.Clone();
        EXPECT_EQ(copy->GetFlags(), kinds[i] | 0x4000);
        EXPECT_EQ(Text(*copy), Text(p));
    }
}

TEST(MGProperty, WritesEveryKindInItsTextForm) {
    struct Case {
        std::function<std::unique_ptr<MGProperty>()> make;
        const char* text;
    };
    const Case cases[] = {
        {[] { return std::make_unique<MGBoolProperty>(false); }, "0"},
        {[] { return std::make_unique<MGBoolProperty>(true); }, "1"},
        {[] { return std::make_unique<MGIntProperty>(-42); }, "-42"},
        {[] { return std::make_unique<MGIntProperty>(1234567); }, "1234567"},
        {[] { return std::make_unique<MGDoubleProperty>(0.1); }, "0.1"},
        {[] { return std::make_unique<MGDoubleProperty>(1234567.0); }, "1.23457e+06"},
        {[] { return std::make_unique<MGDoubleProperty>(100.0); }, "100"},
        {[] { return std::make_unique<MGDoubleProperty>(123456.0); }, "123456"},
        {[] { return std::make_unique<MGDoubleProperty>(0.0001); }, "0.0001"},
        {[] { return std::make_unique<MGDoubleProperty>(0.00001); }, "1e-05"},
        {[] { return std::make_unique<MGDoubleProperty>(-2.5); }, "-2.5"},
        {[] { return std::make_unique<MGRangeProperty>(0.1f, 2.5f); }, "0.1 2.5"},
        {[] { return std::make_unique<MG8CharsProperty>(std::int8_t{36}); }, "36 36 36 36 36 36 36 36 "},
        {[] { return std::make_unique<MG8CharsProperty>(MG8CharsProperty::Values{1, -2, 3, -128, 127, 0, 36, 9}); },
         "1 -2 3 -128 127 0 36 9 "},
        // letter, quote, letter, backslash, letter: nine characters
        {[] { return std::make_unique<MGCStringProperty>("a\"b\\c"); }, "\"a\\\"b\\\\c\""},
        {[] { return std::make_unique<MGCStringProperty>(""); }, "\"\""},
        {[] { return std::make_unique<MGCStringProperty>(nullptr); }, "\"\""},
    };
    for (const Case& c : cases) EXPECT_EQ(Text(*c.make()), c.text);
}

TEST(MGProperty, TextFormsReadBackToTheSameValue) {
    auto all = OneOfEach();
    auto fresh = OneOfEach();
    // Give the fresh ones other values first, so a read that does nothing shows.
    std::istringstream others("0 7 3 1 1 \"x\" 0 0 0 0 0 0 0 0");
    for (auto& p : fresh) p->Read(others);
    for (std::size_t i = 0; i < all.size(); ++i) {
        ASSERT_NE(Text(*fresh[i]), Text(*all[i]));
        fresh[i]->ClearChanged();
        EXPECT_EQ(ReadText(*fresh[i], "  \t\n" + Text(*all[i])), 0) << Text(*all[i]);
        EXPECT_EQ(Text(*fresh[i]), Text(*all[i]));
        EXPECT_TRUE(fresh[i]->IsChanged());
    }
    auto* text = static_cast<MGCStringProperty*>(fresh[4].get());
    EXPECT_EQ(text->GetValue(), "a\"b\\c");
}

TEST(MGProperty, ReadsNumbersTheWayStreamsWriteThem) {
    struct Case {
        const char* text;
        double value;
        const char* rest;  // what is left in the stream
    };
    const Case cases[] = {
        {"1.5", 1.5, ""},       {"+2", 2.0, ""},       {"-0.25,", -0.25, ","}, {".5}", 0.5, "}"},
        {"3.", 3.0, ""},        {"1e3", 1000.0, ""},   {"1.23457e+06 ", 1234570.0, " "},
        {"2E-2x", 0.02, "x"},   {"7 8", 7.0, " 8"},
    };
    for (const Case& c : cases) {
        MGDoubleProperty p(99.0);
        std::istringstream is(c.text);
        p.Read(is);
        EXPECT_FALSE(is.fail()) << c.text;
        EXPECT_EQ(p.GetValue(), c.value) << c.text;
        std::string rest;
        std::getline(is, rest, '\0');
        EXPECT_EQ(rest, c.rest) << c.text;
    }
}

TEST(MGProperty, FailedReadsKeepTheValueAndStillReportAChange) {
    for (const char* bad : {"x", "", "-", "1e", "1e999", "nan", "inf", ", 3"}) {
        MGDoubleProperty d(5.0);
        d.ClearChanged();
        EXPECT_NE(ReadText(d, bad), 0) << bad;
        EXPECT_EQ(d.GetValue(), 5.0) << bad;
        EXPECT_TRUE(d.IsChanged()) << bad;
    }
    for (const char* bad : {"abc", "99999999999", "-", ""}) {
        MGIntProperty i(5);
        EXPECT_NE(ReadText(i, bad), 0) << bad;
        EXPECT_EQ(i.GetValue(), 5) << bad;
    }
    MGRangeProperty r(1.0f, 2.0f);
    EXPECT_NE(ReadText(r, "3 x"), 0);  // the low value parsed, the high did not
    EXPECT_EQ(r.GetLow(), 3.0f);
    EXPECT_EQ(r.GetHigh(), 2.0f);
    EXPECT_NE(ReadText(r, "1e60 4"), 0);  // beyond a float
    EXPECT_EQ(r.GetLow(), 3.0f);

    MG8CharsProperty notes(std::int8_t{36});
    EXPECT_NE(ReadText(notes, "1 2 300 x"), 0);
    EXPECT_EQ(Text(notes), "1 2 44 36 36 36 36 36 ");  // 300 keeps its low 8 bits
}

TEST(MGProperty, BoolReadsOnlyZeroOrOne) {
    for (const char* bad : {"2", "-1", "x"}) {
        MGBoolProperty b(true);
        EXPECT_NE(ReadText(b, bad), 0) << bad;
        EXPECT_FALSE(b.GetValue()) << bad;
    }
    MGBoolProperty b(false);
    EXPECT_EQ(ReadText(b, " 1"), 0);
    EXPECT_TRUE(b.GetValue());
}

TEST(MGProperty, TextReadHandlesEscapesLongTextsAndBrokenInput) {
    MGCStringProperty t("old");
    EXPECT_EQ(ReadText(t, " \"q\\\"x\\\\y\\z\""), 0);
    EXPECT_EQ(t.GetValue(), "q\"x\\yz");  // a backslash takes the next character as it stands

    const std::string longText(5000, 'w');
    MGCStringProperty source(longText.c_str());
    EXPECT_EQ(ReadText(t, Text(source)), 0);
    EXPECT_EQ(t.GetValue(), longText);

    t.SetValue("old");
    t.ClearChanged();
    std::istringstream notQuoted("old2\"");
    t.Read(notQuoted);
    EXPECT_TRUE(notQuoted.bad());
    EXPECT_EQ(t.GetValue(), "old");
    EXPECT_TRUE(t.IsChanged());

    for (const char* unterminated : {"\"abc", "\"abc\\", "\"", ""}) {
        t.ClearChanged();
        EXPECT_NE(ReadText(t, unterminated), 0) << unterminated;
        EXPECT_EQ(t.GetValue(), "old") << unterminated;
        EXPECT_TRUE(t.IsChanged()) << unterminated;
    }
}

TEST(MGProperty, AssignCopiesOnlyBetweenPropertiesOfOneKind) {
    MGIntProperty a(1), b(2);
    MGDoubleProperty d(3.0);
    a.ClearChanged();
    a.Assign(d);
    EXPECT_EQ(a.GetValue(), 1);
    EXPECT_FALSE(a.IsChanged());
    a.Assign(b);
    EXPECT_EQ(a.GetValue(), 2);
    EXPECT_TRUE(a.IsChanged());

    // Every kind but text marks a change even for an equal value.
    a.ClearChanged();
    a.SetValue(2);
    EXPECT_TRUE(a.IsChanged());

    // Deep copies: the source may go without taking the copy's text along.
    auto text = std::make_unique<MGCStringProperty>("file.wav");
    MGCStringProperty other("file.wav");
    other.ClearChanged();
    other.Assign(*text);  // Assign always marks, even for an equal text
    EXPECT_TRUE(other.IsChanged());
    auto clone = text->Clone();
    text.reset();
    EXPECT_EQ(Text(*clone), "\"file.wav\"");
}

TEST(MGProperty, TextSetValueMarksOnlyRealChanges) {
    MGCStringProperty t("same");
    t.ClearChanged();
    t.SetValue("same");
    EXPECT_FALSE(t.IsChanged());
    t.SetValue(std::string("other"));
    EXPECT_TRUE(t.IsChanged());
    EXPECT_EQ(t.GetValue(), "other");

    t.ClearChanged();
    t.SetValue(nullptr);  // none over a text: cleared and marked
    EXPECT_TRUE(t.IsChanged());
    EXPECT_EQ(t.GetValue(), "");
    t.ClearChanged();
    t.SetValue(nullptr);  // none over none
    EXPECT_FALSE(t.IsChanged());
    t.SetValue("");  // the empty text over none is a change
    EXPECT_TRUE(t.IsChanged());
    t.ClearChanged();
    t.SetValue(nullptr);  // none over the empty text
    EXPECT_FALSE(t.IsChanged());

    MGCStringProperty other("other");
    t.Set(other);
    EXPECT_EQ(t.GetValue(), "other");
    t.ClearChanged();
    t.Set(other);
    EXPECT_FALSE(t.IsChanged());
}

// What a watcher of a text is told: each write, with the new text and its changed bit
// already stored, and nothing for a write that changes nothing.
TEST(MGProperty, AWatcherOfATextIsToldOfEveryWrite) {
    struct Seen : MGTextWatcher {
        void TextWritten(MGCStringProperty& p) override {
            texts.push_back(p.GetValue());
            changed.push_back(p.IsChanged());
        }
        std::vector<std::string> texts;
        std::vector<bool> changed;
    } seen;
    MGCStringProperty t("a");
    t.SetWatcher(&seen);
    t.SetValue("a");
    EXPECT_TRUE(seen.texts.empty()) << "an equal text is no write";
    t.SetValue("b");
    t.Set(MGCStringProperty("c"));
    t.Assign(MGCStringProperty("c"));  // a preset recalled: always a write
    EXPECT_EQ(ReadText(t, "\"d\""), 0);
    EXPECT_NE(ReadText(t, "d"), 0);  // a broken document text keeps "d" and still reports
    t.SetValue(nullptr);
    EXPECT_EQ(seen.texts, (std::vector<std::string>{"b", "c", "c", "d", "d", ""}));
    EXPECT_EQ(seen.changed, std::vector<bool>(6, true));

    // A preset's copy watches nothing; a watcher taken away is told no more.
    auto clone = t.Clone();
    clone->Assign(MGCStringProperty("e"));
    t.SetWatcher(nullptr);
    t.SetValue("f");
    EXPECT_EQ(seen.texts.size(), 6u);
}

TEST(MGProperty, EightValuesAreWrittenOneByOne) {
    MG8CharsProperty notes(std::int8_t{36});
    notes.ClearChanged();
    notes.SetAt(3, 60);
    notes.SetAt(8, 1);  // out of range: ignored
    EXPECT_TRUE(notes.IsChanged());
    EXPECT_EQ(notes.Get(3), 60);
    EXPECT_EQ(notes.Get(-1), 0);
    EXPECT_EQ(Text(notes), "36 36 36 60 36 36 36 36 ");
}

TEST(MGProperty, NullPropertyHoldsOne) {
    EXPECT_TRUE(MGNullProperty.GetValue());
    EXPECT_EQ(MGNullProperty.GetKind(), MGProperty::KindBool);
}

TEST(MGProperty, NumbersUseAPointWhateverTheStreamLocale) {
    struct Comma : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        std::string do_grouping() const override { return "\3"; }
    };
    const std::locale comma(std::locale::classic(), new Comma);
    const std::locale old = std::locale::global(comma);
    std::ostringstream os;
    os.imbue(comma);
    MGDoubleProperty(0.5).Write(os);
    MGIntProperty(1234567).Write(os);
    MGRangeProperty(0.25f, 1.5f).Write(os);
    EXPECT_EQ(os.str(), "0.512345670.25 1.5");

    std::istringstream is("2.5");
    is.imbue(comma);
    MGDoubleProperty d(0.0);
    d.Read(is);
    EXPECT_EQ(d.GetValue(), 2.5);
    std::locale::global(old);
}

// The changed-bit hand-over: a writer stores increasing values in bursts while
// a reader takes the bit and reads like a processor. The reader must see each
// value whole and never going back, and after each burst one more take must
// give the burst's last value: no write is ever lost. Many short bursts give
// the race many chances to show.
namespace {

void RunHandOver(MGProperty& p, const std::function<void(int)>& write, const std::function<int()>& read) {
    constexpr int kBursts = 2000, kBurstLength = 10;
    std::atomic<int> written{0}, checked{0};  // bursts done on each side
    int last = 0, lost = 0;
    bool whole = true, ordered = true;
    std::thread reader([&] {
        auto take = [&] {
            if (!p.TakeChanged()) return;
            const int v = read();  // -1: a torn value
            whole = whole && v >= 0;
            ordered = ordered && v >= last;
            last = v;
        };
        for (int burst = 1; burst <= kBursts; ++burst) {
            while (written.load(std::memory_order_acquire) < burst) take();
            take();
            if (last != burst * kBurstLength) ++lost;
            checked.store(burst, std::memory_order_release);
        }
    });
    for (int burst = 1, value = 0; burst <= kBursts; ++burst) {
        for (int i = 0; i < kBurstLength; ++i) write(++value);
        written.store(burst, std::memory_order_release);
        while (checked.load(std::memory_order_acquire) < burst) std::this_thread::yield();
    }
    reader.join();
    EXPECT_TRUE(whole);
    EXPECT_TRUE(ordered);
    EXPECT_EQ(lost, 0);
}

}  // namespace

TEST(MGPropertyHandOver, IntWriteIsNeverLost) {
    MGIntProperty p(0);
    RunHandOver(p, [&](int i) { p.SetValue(i); }, [&] { return p.GetValue(); });
}

TEST(MGPropertyHandOver, DoubleWriteIsNeverLost) {
    MGDoubleProperty p(0.0);
    RunHandOver(p, [&](int i) { p.SetValue(i); }, [&] { return static_cast<int>(p.GetValue()); });
}

TEST(MGPropertyHandOver, RangeIsNeverTorn) {
    MGRangeProperty p(0.0f, 0.0f);
    RunHandOver(
        p, [&](int i) { p.SetValue(static_cast<float>(-i), static_cast<float>(i)); },
        [&] {
            const auto r = p.GetValue();
            return r.low == -r.high ? static_cast<int>(r.high) : -1;
        });
}

TEST(MGPropertyHandOver, EightValuesAreNeverTorn) {
    MG8CharsProperty p(std::int8_t{0});
    RunHandOver(
        p,
        [&](int i) {
            const auto a = static_cast<std::int8_t>(i & 0x7f), b = static_cast<std::int8_t>((i >> 7) & 0x7f),
                       c = static_cast<std::int8_t>(i >> 14);
            p.Set(MG8CharsProperty(MG8CharsProperty::Values{a, b, c, a, b, c, a, b}));
        },
        [&] {
            const auto v = p.GetValue();
            const bool same = v[3] == v[0] && v[4] == v[1] && v[5] == v[2] && v[6] == v[0] && v[7] == v[1];
            return same ? v[0] | v[1] << 7 | v[2] << 14 : -1;
        });
}
