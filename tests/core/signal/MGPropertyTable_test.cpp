/*
 * Checks how property tables find, describe, write and read the properties they cover. A static
 * table takes names, units and ranges from a ClassInfo that objects of one class can share, yet
 * finds the members of its own object; a dynamic table holds one double for each name added to its
 * ClassInfo. Both write the stored values in index order between braces and read them back by
 * position, keeping what was read before a fault. The plug-in value test also sends floats through
 * a table text and a preset text to show that no bit is lost.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include <locale>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/signal/MGDynamicPropertyTable.h"
#include "core/signal/MGPreset.h"
#include "core/signal/MGPropertyTable.h"
#include "tests/core/signal/PropertyFixture.h"

namespace {

// Returns what a read left in the stream. The state is cleared first because getline extracts
// nothing from a stream that has already hit its end or failed, and the null delimiter lets it run
// across line breaks to the end of the text.
std::string Rest(std::istream& is) {
    is.clear();
    std::string rest;
    std::getline(is, rest, '\0');
    return rest;
}

void ExpectInfo(const MGPropertyInfo& info, const char* name, const MGPropertyUnits& units, double minimum,
                double maximum, bool stored) {
    EXPECT_EQ(info.name, name);
    // Units are compared by address, so a table must hand out the shared instance and not a copy.
    EXPECT_EQ(info.units, &units) << name;
    EXPECT_EQ(info.minimum, minimum) << name;
    EXPECT_EQ(info.maximum, maximum) << name;
    EXPECT_EQ(info.stored, stored) << name;
}

}  // namespace

TEST(MGStaticPropertyTable, FindsEachProcessorsOwnProperties) {
    FakeProcessor a, b;
    MGPropertyTable& ta = a.GetPropertyTable();
    MGPropertyTable& tb = b.GetPropertyTable();
    EXPECT_EQ(ta.GetCount(), 8);
    EXPECT_EQ(ta.GetStoredCount(), 7);
    EXPECT_EQ(&ta.GetProperty(0), &a.gain);
    EXPECT_EQ(&tb.GetProperty(0), &b.gain);
    EXPECT_EQ(&ta.FindProperty("Enabled"), &a.enabled);
    // An array element is found like a plain member, and the second processor's table has to give
    // its own element, not the one in the first processor.
    EXPECT_EQ(&tb.FindProperty("Amp_1"), &b.amps[1]);
    // The one property that is not stored sits last, at index 7, so the stored ones fill indices 0
    // to 6 without a gap.
    EXPECT_EQ(ta.IndexOf("Hidden"), 7);

    ExpectInfo(ta.GetInfo(4), "Span", MGFrequencyUnits::Instance(), 20.0, 20000.0, true);
    ExpectInfo(ta.GetInfo(7), "Hidden", MGAbstractUnits::Instance(), 0.0, 10.0, false);
}

TEST(MGStaticPropertyTable, UnknownNamesAndIndicesGiveTheNullProperty) {
    FakeProcessor p;
    MGPropertyTable& t = p.GetPropertyTable();
    EXPECT_EQ(&t.GetProperty(-1), &MGNullProperty);
    EXPECT_EQ(&t.GetProperty(t.GetCount()), &MGNullProperty);
    EXPECT_EQ(&t.FindProperty("gain"), &MGNullProperty);  // names match case and all
    EXPECT_EQ(t.IndexOf("gain"), -1);
    // With eight properties, 8 is the first index past the end. Bad indices give an entry with an
    // empty name and a zero range, so callers get something readable.
    for (int bad : {-1, 8, 1000}) ExpectInfo(t.GetInfo(bad), "", MGAbstractUnits::Instance(), 0.0, 0.0, false);
}

TEST(MGStaticPropertyTable, NameAddedTwiceKeepsItsFirstIndex) {
    struct Twice {
        MGStaticPropertyTable table;
        MGIntProperty first{1}, second{2};
    } twice;
    // The lambda registers members against one sample object, naming the table and the property so
    // that the place of one relative to the other is known.
    MGStaticPropertyTable::ClassInfo info([&](auto& c) {
        c.AddProperty(twice.table, twice.first, "X", MGAbstractUnits::Instance(), 0, 9, true);
        c.AddProperty(twice.table, twice.second, "X", MGAbstractUnits::Instance(), 0, 9, false);
    });
    twice.table.SetClassInfo(info);
    // The repeated name still takes an index of its own. Only the lookup by name stops at the
    // first, and the stored count is 1 because the second was added as not stored.
    EXPECT_EQ(twice.table.GetCount(), 2);
    EXPECT_EQ(twice.table.GetStoredCount(), 1);
    EXPECT_EQ(&twice.table.FindProperty("X"), &twice.first);
    EXPECT_EQ(&twice.table.GetProperty(1), &twice.second);
}

TEST(MGStaticPropertyTable, WritesTheStoredValuesInTableOrder) {
    FakeProcessor p;
    EXPECT_EQ(TextOf(p.GetPropertyTable()), kFakeText);
    EXPECT_EQ(TextOf(MGStaticPropertyTable::SharedEmpty()), "{  }");
    EXPECT_EQ(MGStaticPropertyTable::SharedEmpty().GetCount(), 0);
    EXPECT_EQ(MGStaticPropertyTable().GetStoredCount(), 0);  // a table not yet given its class
}

TEST(MGStaticPropertyTable, ReadsValuesByPosition) {
    struct Case {
        const char* text;
        const char* after;  // the table text afterwards
        const char* rest;   // what the stream holds afterwards
    };
    // Values left out keep what the property had, and a comma before the closing brace is
    // accepted. The read stops right behind its own brace, so the X, the comma and the next
    // table's text stay in the stream. The last case has three values too many, one of them a
    // quoted text with an escaped quote and braces in it.
    const Case cases[] = {
        {"{ }", kFakeText, ""},
        {"{}X", kFakeText, "X"},
        {"{ 0.25 }", "{ 0.25, 1, 1, \"a b\", 0.25 0.75, 0, 1 }", ""},
        {"{ 0.25, }", "{ 0.25, 1, 1, \"a b\", 0.25 0.75, 0, 1 }", ""},
        {" \n{\t0.125,2,0,\"c}d\",1 2,0.5,0.75 }, next",
         "{ 0.125, 2, 0, \"c}d\", 1 2, 0.5, 0.75 }", ", next"},
        // Extra values are skipped, quoted ones included, up to this table's "}".
        {"{ 0, 0, 0, \"\", 0 0, 0, 0, 9, \"}\\\"}\", 10 } { 1 }", "{ 0, 0, 0, \"\", 0 0, 0, 0 }", " { 1 }"},
    };
    for (const Case& c : cases) {
        FakeProcessor p;
        std::istringstream is(c.text);
        is >> p.GetPropertyTable();
        EXPECT_FALSE(is.fail()) << c.text;
        EXPECT_EQ(TextOf(p.GetPropertyTable()), c.after) << c.text;
        EXPECT_EQ(Rest(is), c.rest) << c.text;
        // Hidden is not stored, so no position in the text reaches it, not even the extra values.
        EXPECT_EQ(p.hidden.GetValue(), 3.0);
    }
}

TEST(MGStaticPropertyTable, ReadMarksOnlyThePropertiesItRead) {
    FakeProcessor p;
    // Clears the changed bits first, so that a bit set afterwards can only come from the read.
    p.TakeAllChanges();
    std::istringstream is("{ 0.5, 1 }");
    p.GetPropertyTable().Read(is);
    EXPECT_TRUE(p.gain.IsChanged());  // even an equal value
    EXPECT_TRUE(p.mode.IsChanged());
    EXPECT_FALSE(p.enabled.IsChanged());
    EXPECT_FALSE(p.file.IsChanged());
}

TEST(MGStaticPropertyTable, ATextThatBreaksOffKeepsTheValuesReadBeforeTheFault) {
    struct Case {
        const char* text;
        const char* after;  // the table text afterwards
        int changed;        // properties whose changed bit is set: the first n
    };
    // Values are taken over one at a time, not as a group. In "{ 0.25; 2 }" gain is already 0.25
    // and marked when the semicolon stops the read, so one property has changed; in the last case
    // all seven are in place before the unclosed extra text fails.
    const Case cases[] = {
        {"[ 1 ]", kFakeText, 0},  // not a table text
        {"", kFakeText, 0},
        {"{ 0.25; 2 }", "{ 0.25, 1, 1, \"a b\", 0.25 0.75, 0, 1 }", 1},  // wrong separator after a good value
        {"{ 0.25, 2, 2 }", "{ 0.25, 2, 1, \"a b\", 0.25 0.75, 0, 1 }", 2},  // a bool of 2
        {"{ 0.25, x }", "{ 0.25, 1, 1, \"a b\", 0.25 0.75, 0, 1 }", 1},     // not a number
        {"{ 0.25, 2, 0, \"open", "{ 0.25, 2, 0, \"a b\", 0.25 0.75, 0, 1 }", 3},  // a text that never ends
        {"{ 0.25, 2", "{ 0.25, 2, 1, \"a b\", 0.25 0.75, 0, 1 }", 2},  // no closing brace
        {"{ 0, 0, 0, \"\", 0 0, 0, 0, \"}", "{ 0, 0, 0, \"\", 0 0, 0, 0 }", 7},  // an extra value that never ends
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        FakeProcessor p;
        p.TakeAllChanges();
        std::istringstream is(k.text);
        p.GetPropertyTable().Read(is);
        EXPECT_TRUE(is.fail());
        EXPECT_EQ(TextOf(p.GetPropertyTable()), k.after);
        // Reading goes by position, so the changed properties are exactly those with an index
        // below k.changed; Hidden at index 7 stays unmarked in all the cases.
        for (int i = 0; i < p.table.GetCount(); ++i) EXPECT_EQ(p.table.GetProperty(i).IsChanged(), i < k.changed) << i;
    }
    std::istringstream notATable("x");
    FakeProcessor p;
    p.GetPropertyTable().Read(notATable);
    // A text that does not open with a brace sets badbit, which fail() alone would not tell apart
    // from a fault further on.
    EXPECT_TRUE(notATable.bad());
}

TEST(MGStaticPropertyTable, TableWithoutStoredPropertiesSkipsItsText) {
    struct OnlyHidden {
        MGDoubleProperty value{1.0};
        MGStaticPropertyTable table;
    } h;
    MGStaticPropertyTable::ClassInfo info(
        [&](auto& c) { c.AddProperty(h.table, h.value, "V", MGAbstractUnits::Instance(), 0, 2, false); });
    h.table.SetClassInfo(info);
    EXPECT_EQ(TextOf(h.table), "{  }");
    std::istringstream is("{ 2 } 5");
    is >> h.table;
    EXPECT_FALSE(is.fail());
    // The 2 in the text belongs to no stored property, so it is passed over and the value stays at
    // 1.
    EXPECT_EQ(h.value.GetValue(), 1.0);
    EXPECT_EQ(Rest(is), " 5");

    std::istringstream quoted("{ \"}\" }Z");
    quoted >> MGStaticPropertyTable::SharedEmpty();
    // The brace inside the quotes is skipped as text, so the Z is reached only after the second
    // one.
    EXPECT_EQ(Rest(quoted), "Z");
}

TEST(MGStaticPropertyTable, ClassInfoIsBuiltOnceUnderConcurrentFirstUse) {
    // One property is declared before the table and one after it, so finding them has to work in
    // both directions from the table.
    struct Racer : FakePipe {
        MGIntProperty a{1};
        MGStaticPropertyTable table;
        MGIntProperty b{2};
        MGPropertyTable& GetPropertyTable() {
            // A local static is initialised once, by the first thread to get here, while the
            // others wait. It is built from that thread's object but then serves all eight, so it
            // must hold nothing that is tied to the one object.
            static const MGStaticPropertyTable::ClassInfo info([this](auto& c) {
                c.AddProperty(table, a, "A", MGAbstractUnits::Instance(), 0, 9, true);
                c.AddProperty(table, b, "B", MGAbstractUnits::Instance(), 0, 9, true);
            });
            table.SetClassInfo(info);
            return table;
        }
    };
    std::vector<std::unique_ptr<Racer>> racers;
    for (int i = 0; i < 8; ++i) racers.push_back(std::make_unique<Racer>());
    std::vector<std::thread> threads;
    // Here r refers to the vector's own element, so the captured reference stays good until the
    // join as long as racers does not grow.
    for (auto& r : racers) threads.emplace_back([&r] { r->GetPropertyTable(); });
    for (auto& t : threads) t.join();
    for (auto& r : racers) {
        EXPECT_EQ(r->table.GetCount(), 2);
        // Finding each racer's own b shows that the shared info was applied relative to the right
        // object.
        EXPECT_EQ(&r->table.FindProperty("B"), &r->b);
    }
}

TEST(MGStaticPropertyTable, TextUsesAPointWhateverTheStreamLocale) {
    struct Comma : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
    };
    FakeProcessor p;
    std::ostringstream os;
    // The locale takes ownership of the facet and deletes it, so there is no delete here.
    os.imbue(std::locale(std::locale::classic(), new Comma));
    os.width(40);  // a stray width setting does not pad the text
    os << p.GetPropertyTable();
    EXPECT_EQ(os.str(), kFakeText);
}

TEST(MGDynamicPropertyTable, OneDoublePerParameter) {
    MGDynamicPropertyTable::ClassInfo info;
    EXPECT_FALSE(info.IsBuilt());
    // A dynamic class is filled name by name and counts as built only after MarkBuilt. The
    // repeated Cutoff still becomes a third parameter.
    for (const char* name : {"Cutoff", "Res", "Cutoff"}) info.AddProperty(name);
    info.MarkBuilt();
    EXPECT_TRUE(info.IsBuilt());

    MGDynamicPropertyTable t(info);
    EXPECT_EQ(t.GetCount(), 3);
    EXPECT_EQ(t.GetStoredCount(), 3);
    EXPECT_EQ(t.IndexOf("Res"), 1);
    EXPECT_EQ(t.IndexOf("Cutoff"), 0);  // the first of two equal names
    EXPECT_EQ(&t.FindProperty("Res"), t.GetParameter(1));
    EXPECT_EQ(&t.FindProperty("res"), &MGNullProperty);
    EXPECT_EQ(&t.GetProperty(3), &MGNullProperty);
    // GetParameter answers a bad index with a null pointer, while GetProperty gives the null
    // property, so only the former needs a check before use.
    EXPECT_EQ(t.GetParameter(-1), nullptr);
    EXPECT_EQ(t.GetProperty(0).GetKind(), MGProperty::KindDouble);
    EXPECT_TRUE(t.GetProperty(0).IsChanged());

    ExpectInfo(t.GetInfo(1), "Res", MGAbstractUnits::Instance(), 0.0, 1.0, true);
    ExpectInfo(t.GetInfo(3), "", MGAbstractUnits::Instance(), 0.0, 0.0, false);

    t.GetParameter(1)->SetValue(0.5);
    EXPECT_EQ(TextOf(t), "{ 0, 0.5, 0 }");
    // Four values for three parameters: the 0.1 is skipped and is not an error.
    std::istringstream is("{ 0.25, 1, 0.75, 0.1 }");
    is >> t;
    EXPECT_FALSE(is.fail());
    EXPECT_EQ(TextOf(t), "{ 0.25, 1, 0.75 }");
    // The first 0.5 is taken, then the missing comma ends the read, so the other two parameters
    // keep 1 and 0.75.
    std::istringstream bad("{ 0.5 0.5 }");
    t.Read(bad);
    EXPECT_TRUE(bad.fail());
    EXPECT_EQ(TextOf(t), "{ 0.5, 1, 0.75 }") << "the value before the fault is kept";

    MGDynamicPropertyTable::ClassInfo none;
    none.MarkBuilt();
    EXPECT_EQ(TextOf(MGDynamicPropertyTable(none)), "{  }");
}


// A plug-in's values are floats: the table text and the preset text give each
// one back bit for bit, with the shortest text that does (six digits would
// move 1/3 to the float below it). Native doubles keep their six digits.
TEST(MGDynamicPropertyTable, PluginValuesReadBackBitForBit) {
    struct Case {
        float value;
        const char* text;
    };
    // The larger values show how the shortest text is found. Floats near 1e9 lie 64 apart, so
    // 1.0000002e+09, which is 1000000200, reads back as the nearest one, 1000000192, and needs no
    // further digits.
    const Case cases[] = {
        {1.0f / 3.0f, "0.33333334"},
        {2.0f / 3.0f, "0.6666667"},
        {0.1f, "0.1"},
        {1e-7f, "1e-07"},
        {std::nextafter(1.0f, 0.0f), "0.99999994"},
        {0.5f, "0.5"},
        {0.0f, "0"},
        {1.0f, "1"},
        {123456792.0f, "123456792"},
        {1000000192.0f, "1.0000002e+09"},
        {-3e9f, "-3e+09"},
    };
    const std::size_t n = std::size(cases);
    MGDynamicPropertyTable::ClassInfo info;
    for (std::size_t i = 0; i < n; ++i) info.AddProperty("P" + std::to_string(i));
    info.MarkBuilt();
    MGDynamicPropertyTable written(info), read(info), recalled(info);
    std::string expected = "{ ";
    for (std::size_t i = 0; i < n; ++i) {
        written.GetParameter(int(i))->SetValue(cases[i].value);
        expected += std::string(i ? ", " : "") + cases[i].text;
    }
    expected += " }";
    ASSERT_EQ(TextOf(written), expected);

    std::istringstream is(TextOf(written));
    read.Read(is);
    ASSERT_FALSE(is.fail());
    // The second route runs from written through the preset stored to a text, from there into the
    // preset copied, and by Recall into the table recalled.
    MGPreset stored(written), copied(recalled);
    stored.Store();
    std::istringstream presetText(TextOf(stored));
    copied.Read(presetText);
    ASSERT_FALSE(presetText.fail());
    EXPECT_EQ(TextOf(copied), expected) << "a preset's clones keep the text";
    copied.Recall();
    for (std::size_t i = 0; i < n; ++i) {
        SCOPED_TRACE(cases[i].text);
        for (MGDynamicPropertyTable* t : {&read, &recalled}) {
            const double v = t->GetParameter(int(i))->GetValue();
            // Compares bits because == would accept -0 for 0.
            EXPECT_EQ(std::bit_cast<std::uint32_t>(float(v)), std::bit_cast<std::uint32_t>(cases[i].value));
            // The property holds a double, so this also requires the reader to round to a float:
            // 0.1 must come back as double(0.1f), not as the double nearest to 0.1.
            EXPECT_EQ(v, double(cases[i].value)) << "rounded once, to the float itself";
        }
    }

    // A text of six digits, as documents of before hold, reads as the
    // nearest float; a value beyond the floats stays what it is.
    std::istringstream old("{ 0.333333, 1e+300, 2.5 }");
    read.Read(old);
    ASSERT_FALSE(old.fail());
    EXPECT_EQ(read.GetParameter(0)->GetValue(), double(0.333333f));
    // 1e300 is far above the largest float, about 3.4e38, and rounding it would give infinity.
    EXPECT_EQ(read.GetParameter(1)->GetValue(), 1e300);
    // Only three values were given, so the fourth keeps the 1e-07 from the read before; the prefix
    // up to there is 30 characters long.
    EXPECT_EQ(TextOf(read).substr(0, 30), "{ 0.333333, 1e+300, 2.5, 1e-07");

    MGDoubleProperty native(1.0 / 3.0);
    std::ostringstream os;
    native.Write(os);
    EXPECT_EQ(os.str(), "0.333333");
}
