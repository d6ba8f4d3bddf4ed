/*
 * Pins down how integers are parsed from text and how RegIniFile maps a section to a sub key whose
 * values are stored as strings. What is written through RegIniFile is read back both through it
 * and through Settings, which shows the stored type and text.
 */
#include <gtest/gtest.h>

#include "platform/registry/RegIniFile.h"
#include "tests/TempDir.h"

using namespace plat;

TEST(RegIniFile, IntegersReadAsDecimalOrHexOrNotAtAll) {
    struct {
        const char* text;
        // Empty means refused. Hex may fill all 32 bits, so 0xFFFFFFFF wraps to -1, while decimal
        // 2147483648 is one past the signed limit.
        std::optional<std::int32_t> value;
    } cases[] = {
        {"0", 0},          {"42", 42},           {"-17", -17},        {"2147483647", 2147483647},
        {"0x2", 2},        {"0X1f", 31},         {"0xFFFFFFFF", -1},  {"-2147483648", INT32_MIN},
        {"", {}},          {"abc", {}},          {"0x", {}},          {"12a", {}},
        {" 5", {}},        {"+5", {}},           {"-", {}},           {"2147483648", {}},
        {"0x123456789", {}}, {"-0x5", {}},       {"99999999999", {}},
    };
    for (auto& c : cases) EXPECT_EQ(ParseIniInteger(c.text), c.value) << '"' << c.text << '"';
}

TEST(RegIniFile, SectionsAreSubKeysAndEveryValueIsAString) {
    testkit::TempDir tmp;
    ScopedSettingsFolder folder(tmp.path());
    const char* key = "\\Software\\Hollowmere\\Sablewire\\0.8\\Toolbars";
    RegIniFile ini(RegRoot::CurrentUser, key);
    EXPECT_EQ(ini.ReadInteger("StandardToolbar", "DockRow", 7), 7) << "no key yet";
    EXPECT_EQ(ini.ReadString("StandardToolbar", "DockedTo", "x"), "x");
    ASSERT_TRUE(ini.WriteInteger("StandardToolbar", "DockRow", -3));
    ASSERT_TRUE(ini.WriteString("StandardToolbar", "DockedTo", "TopDock"));
    std::string sub = std::string(key) + "\\StandardToolbar";
    EXPECT_EQ(Settings().ValueType(RegRoot::CurrentUser, sub, "DockRow"), RegType::String);
    EXPECT_EQ(Settings().ReadString(RegRoot::CurrentUser, sub, "DockRow"), "-3");
    EXPECT_EQ(ini.ReadInteger("StandardToolbar", "DockRow", 7), -3);
    EXPECT_EQ(ini.ReadString("StandardToolbar", "DockedTo", ""), "TopDock");
    // A value stored as text that is no integer, or stored with another type, reads as the default.
    ini.WriteString("StandardToolbar", "DockPos", "abc");
    EXPECT_EQ(ini.ReadInteger("StandardToolbar", "DockPos", 9), 9);
    // Written to the same sub key but not through ini, so it is no string; the text 5 would have
    // read as 5, so getting 9 shows that the type counts.
    Settings().WriteInteger(RegRoot::CurrentUser, sub, "FloatLeft", 5);
    EXPECT_EQ(ini.ReadInteger("StandardToolbar", "FloatLeft", 9), 9);
}
