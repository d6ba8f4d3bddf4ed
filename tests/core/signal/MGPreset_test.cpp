/*
 * Checks that a preset holds its own copy of a table's stored values and that the copying goes the
 * right way. Store takes the live properties into the preset, Recall writes them back and marks
 * them changed, and reading a text alters the preset alone. The tests start from the fixture's
 * processor, whose table text is kFakeText, and call TakeAllChanges before a step so that changed
 * bits seen later come from that step.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/signal/MGPreset.h"
#include "tests/core/signal/PropertyFixture.h"

namespace {

struct PresetTest : ::testing::Test {
    FakeProcessor p;
    // Bound while the fixture is constructed, so p must stay declared before it.
    MGPropertyTable& table = p.GetPropertyTable();

    // Reads one preset text into a fresh or given preset.
    bool ReadInto(MGPreset& preset, const std::string& text) {
        std::istringstream is(text);
        is >> preset;
        // fail() reports failbit as well as badbit, while merely reaching the end of the text does
        // not count as a failure.
        return !is.fail();
    }
};

}  // namespace

TEST_F(PresetTest, EmptyPresetWritesEmptyBracesAndRecallsNothing) {
    MGPreset preset(table);
    EXPECT_FALSE(preset.HasValues());
    EXPECT_EQ(TextOf(preset), "{  }");
    p.TakeAllChanges();
    preset.Recall();
    EXPECT_EQ(TextOf(table), kFakeText);
    EXPECT_FALSE(p.gain.IsChanged());
}

TEST_F(PresetTest, StoreAndRecall) {
    MGPreset preset(table);
    preset.Store();
    EXPECT_TRUE(preset.HasValues());
    EXPECT_EQ(TextOf(preset), kFakeText);

    p.gain.SetValue(0.125);
    p.file.SetValue("other");
    p.hidden.SetValue(9.0);
    p.TakeAllChanges();
    preset.Recall();
    EXPECT_EQ(TextOf(table), kFakeText);
    EXPECT_EQ(p.hidden.GetValue(), 9.0);  // not stored, not recalled
    EXPECT_TRUE(p.gain.IsChanged());
    EXPECT_TRUE(p.mode.IsChanged());  // every recalled property is marked
    EXPECT_FALSE(p.hidden.IsChanged());

    p.mode.SetValue(3);
    preset.Store();  // a second store takes the current values into the same clones
    // The recall brought gain back to 0.5, and mode is the 3 set just before the store.
    EXPECT_EQ(TextOf(preset), "{ 0.5, 3, 1, \"a b\", 0.25 0.75, 0, 1 }");

    preset.Clear();
    EXPECT_FALSE(preset.HasValues());
    EXPECT_EQ(TextOf(preset), "{  }");
}

TEST_F(PresetTest, ReadingEmptyBracesEmptiesThePreset) {
    MGPreset preset(table);
    preset.Store();
    EXPECT_TRUE(ReadInto(preset, " { } "));
    EXPECT_FALSE(preset.HasValues());
}

TEST_F(PresetTest, MissingValuesComeFromThePropertiesOrThePresetItself) {
    MGPreset empty(table);
    p.TakeAllChanges();
    // Two of the seven stored values are given; the preset is empty, so the other five are taken
    // from the live properties.
    EXPECT_TRUE(ReadInto(empty, "{ 0.25, 2 }"));
    EXPECT_EQ(TextOf(empty), "{ 0.25, 2, 1, \"a b\", 0.25 0.75, 0, 1 }");
    EXPECT_EQ(TextOf(table), kFakeText);  // reading never touches the live properties
    EXPECT_FALSE(p.gain.IsChanged());

    p.enabled.SetValue(false);  // a preset with values keeps its own for the rest
    EXPECT_TRUE(ReadInto(empty, "{ 0.75 }"));
    // Mode stays 2 and enabled stays 1 as the preset had them, although the live properties now
    // hold 1 and 0.
    EXPECT_EQ(TextOf(empty), "{ 0.75, 2, 1, \"a b\", 0.25 0.75, 0, 1 }");
}

TEST_F(PresetTest, PresetsInARowEachEndAtTheirOwnBrace) {
    // The shape of a document's preset block: presets joined by separators.
    std::vector<MGPreset> presets;
    for (int i = 0; i < 3; ++i) presets.emplace_back(table);
    std::istringstream is(
        "{ { 0.1, 2 }, { 0.2, 3, 0, \"}\", 1 2, 0, 0, 7, \"x}\" }, { 0.3 } } tail");
    // The first read into c takes the outer brace, which leaves the stream at the first preset's
    // own brace.
    char c;
    is >> c;
    for (auto& preset : presets) {
        is >> preset;
        is >> c;  // "," or the closing "}"
        ASSERT_FALSE(is.fail());
    }
    EXPECT_EQ(c, '}');
    EXPECT_EQ(TextOf(presets[0]), "{ 0.1, 2, 1, \"a b\", 0.25 0.75, 0, 1 }");
    // The text gave nine values for seven properties: the 7 and the quoted "x}" are skipped, and a
    // brace inside quotes does not end the preset.
    EXPECT_EQ(TextOf(presets[1]), "{ 0.2, 3, 0, \"}\", 1 2, 0, 0 }");
    EXPECT_EQ(TextOf(presets[2]), "{ 0.3, 1, 1, \"a b\", 0.25 0.75, 0, 1 }");
    std::string tail;
    is >> tail;
    EXPECT_EQ(tail, "tail");
}

TEST_F(PresetTest, MalformedTextsLeaveThePresetAsItWas) {
    // In order: a wrong first character, a wrong separator, a missing closing brace, an unclosed
    // quote, a 5 where a bool belongs, and no text at all.
    const char* const bad[] = {"x", "{ 0.25; 2 }", "{ 0.25, 2", "{ 0.25, \"open", "{ 0.25, 2, 5 }", ""};
    for (const char* text : bad) {
        MGPreset empty(table);
        EXPECT_FALSE(ReadInto(empty, text)) << text;
        EXPECT_FALSE(empty.HasValues()) << text;  // a failed paste stores nothing

        MGPreset stored(table);
        stored.Store();
        EXPECT_FALSE(ReadInto(stored, text)) << text;
        // Unlike a table, a preset drops the 0.25 read before the fault, so reading is all or
        // nothing.
        EXPECT_EQ(TextOf(stored), kFakeText) << text;
    }
    MGPreset preset(table);
    std::istringstream is("[ ]");
    is >> preset;
    EXPECT_TRUE(is.bad());
}

TEST_F(PresetTest, TableWithoutStoredPropertiesKeepsAnEmptyText) {
    MGPreset preset(MGStaticPropertyTable::SharedEmpty());
    preset.Store();
    // A store counts as having values even when the table offers nothing to copy, so HasValues
    // cannot be judged from the text.
    EXPECT_TRUE(preset.HasValues());
    EXPECT_EQ(TextOf(preset), "{  }");
    std::istringstream is("{ 1, \"}\" } rest");
    is >> preset;
    EXPECT_FALSE(is.fail());
    std::string rest;
    is >> rest;
    EXPECT_EQ(rest, "rest");
}
