/*
 * MIDI messages are sent to contraptions whose properties have controllers, and the tests check
 * the property values, the recalled presets and the text form of the controller table. A table
 * holds one preset controller and a slot for each property; setting a source on a controller's
 * client registers it with the shared MIDI server, which then calls it from DispatchMidiMessage.
 * Property controllers write the new value at once, on the dispatching thread. The preset
 * controller only notes a request, which RecallPendingPresets carries out later on the calling
 * thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/patch/MGSignalProcessor.h"
#include "core/patch/SWContraption.h"
#include "core/patch/SWContraptionMaker.h"
#include "core/patch/SWMidiControlServer.h"
#include "core/patch/SWPropControllerTable.h"
#include "core/patch/SWPropertyController.h"
#include "core/signal/MGPropertyTable.h"
#include "core/signal/MGPropertyUnits.h"

namespace {

// A processor with one property of every kind, and a few that can have no
// controller.
class ControlledProcessor : public MGSignalProcessor {
public:
    ControlledProcessor() : MGSignalProcessor(nullptr, 0, 1) {}
    void Process() override {}

    MGBoolProperty on{false};                 // 0
    MGIntProperty steps{0};                   // 1: -5..5
    MGDoubleProperty freq{440.0};             // 2: 20..2000
    MGRangeProperty span{20.0f, 40.0f};       // 3: 0..100
    MGCStringProperty name{"x"};              // 4: a text
    MG8CharsProperty notes{std::int8_t(0)};   // 5: eight values
    MGDoubleProperty fixed{1.0};              // 6: minimum == maximum
    MGRangeProperty pan{-0.5f, 0.5f};         // 7: -1..1
    MGStaticPropertyTable table;

    MGPropertyTable& GetPropertyTable() override {
        // The static is built once, by the first instance that gets here, and shared by later
        // ones. The order of the AddProperty calls gives each property its index, which is both
        // the GetController argument and the slot position in the table text.
        static const MGStaticPropertyTable::ClassInfo info([this](auto& c) {
            const MGPropertyUnits& u = MGAbstractUnits::Instance();
            c.AddProperty(table, on, "On", u, 0, 1, true);
            c.AddProperty(table, steps, "Steps", u, -5, 5, true);
            c.AddProperty(table, freq, "Freq", MGFrequencyUnits::Instance(), 20, 2000, true);
            c.AddProperty(table, span, "Span", u, 0, 100, true);
            c.AddProperty(table, name, "Name", u, 0, 1, true);
            c.AddProperty(table, notes, "Notes", u, 0, 127, true);
            c.AddProperty(table, fixed, "Fixed", u, 1, 1, true);
            c.AddProperty(table, pan, "Pan", u, -1, 1, true);
        });
        // Done on every call, so that instances made after the static was built get the class info
        // too.
        table.SetClassInfo(info);
        return table;
    }
};

class ControlledMaker : public SWContraptionMaker {
public:
    // The tests call this maker directly and do not register it with the factory.
    ControlledMaker() : SWContraptionMaker("CtlTest", "Beta", 0, false) {}
    SWContraption* CreateContraption(std::string_view requestedName) override {
        return new SWContraption(*this, requestedName, new ControlledProcessor, true);
    }
};

// In the table text these types appear as the decimal numbers 176, 240 and, for the program
// change, 192.
constexpr int B0 = SWMidiControlClient::TypeControl7;
constexpr int F0 = SWMidiControlClient::TypeControl14;
constexpr int PC = SWMidiControlClient::TypeProgram;

void Send(int status, int d1, int d2 = 0) {
    DispatchMidiMessage(static_cast<std::uint8_t>(status), static_cast<std::uint8_t>(d1),
                        static_cast<std::uint8_t>(d2));
}

// Sends a 14-bit value to controller pair n on channel ch.
void Send14(int ch, int n, int value) {
    // The LSB goes first because each half is dispatched on its own: the first call combines it
    // with the old MSB, and the second delivers the full value. For 4000 the halves are 32 and 31,
    // as 31 * 128 + 32 = 4000. The pair n must be 0..31 and value 0..16383.
    Send(0xB0 + ch, n + 32, value & 0x7f);
    Send(0xB0 + ch, n, value >> 7);
}

std::string TextOf(const SWPropControllerTable& t) {
    std::ostringstream os;
    t.WriteToText(os);
    return os.str();
}

std::string TextOf(const SWPropertyController& c) {
    std::ostringstream os;
    c.WriteToText(os);
    return os.str();
}

class PropControllersTest : public ::testing::Test {
protected:
    std::unique_ptr<SWContraption> Make() { return std::unique_ptr<SWContraption>(maker.CreateContraption("")); }
    // The cast holds only because ControlledMaker gives each contraption it makes a
    // ControlledProcessor.
    static ControlledProcessor& Proc(SWContraption& c) { return *static_cast<ControlledProcessor*>(c.GetProcessor()); }
    static SWPropControllerTable& Table(SWContraption& c) { return *c.GetControllerTable(); }

    void SetUp() override { c = Make(); }

    // Declared before c, which was built with a reference to it, so the contraption is destroyed
    // first.
    ControlledMaker maker;
    std::unique_ptr<SWContraption> c;
};

TEST_F(PropControllersTest, ControllersExistOnlyForModulatableProperties) {
    SWPropControllerTable& t = Table(*c);
    EXPECT_EQ(t.GetController(-1), nullptr);
    EXPECT_EQ(t.GetController(8), nullptr);
    EXPECT_FALSE(t.HasControllers());
    // The dot is the preset controller without an entry; the asterisk stands for the whole row of
    // property slots when none has a controller.
    EXPECT_EQ(TextOf(t), ". *");

    EXPECT_EQ(t.GetController(4), nullptr);  // text
    EXPECT_EQ(t.GetController(5), nullptr);  // eight values
    EXPECT_EQ(t.GetController(6), nullptr);  // minimum == maximum
    EXPECT_NE(dynamic_cast<SWBoolPropController*>(t.GetController(0)), nullptr);
    EXPECT_NE(dynamic_cast<SWIntegerPropController*>(t.GetController(1)), nullptr);
    EXPECT_NE(dynamic_cast<SWDoublePropController*>(t.GetController(2)), nullptr);
    auto* range = dynamic_cast<SWRangePropController*>(t.GetController(3));
    ASSERT_NE(range, nullptr);
    EXPECT_NE(range->GetSecondaryClient(), nullptr);
    // Asking again returns the same object, so a source set through one pointer is seen through
    // the next.
    EXPECT_EQ(t.GetController(2), t.GetController(2));
    EXPECT_EQ(&t.GetPresetController(), &t.GetPresetController());
}

TEST_F(PropControllersTest, TableTextNamesEachSlot) {
    SWPropControllerTable& t = Table(*c);
    SWPropertyController* d = t.GetController(2);
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(d->GetPrimaryClient()->SetSource(B0, 0, 7));
    // The three numbers before the last braces are the source: type 176, channel 0, number 7. The
    // last braces hold the records, here none.
    EXPECT_EQ(TextOf(*d), "-1 -1 0 { } 0 0 30 -1 176 0 7 {  }");
    // Three dots come first, for the preset controller and properties 0 and 1; after the entry,
    // five dots stand for properties 3 to 7.
    EXPECT_EQ(TextOf(t), ". . . -1 -1 0 { } 0 0 30 -1 176 0 7 {  } . . . . . ");

    t.GetPresetController().GetPrimaryClient()->SetSource(PC, 2, 0);
    // 36 characters cover the preset entry, its space and the dot of property 0.
    EXPECT_EQ(TextOf(t).substr(0, 36), "-1 -1 0 { } 0 0 30 -1 192 2 0 {  } .");
    auto* range = t.GetController(7);
    ASSERT_NE(range, nullptr);
    range->GetPrimaryClient()->SetSource(F0, 1, 3);
    range->GetSecondaryClient()->SetSource(B0, 1, 80);
    // A range controller writes two sources in a row, the centre's and then the width's.
    EXPECT_EQ(TextOf(*range), "-1 -1 0 { } 0 0 30 -1 240 1 3 176 1 80 {  }");
}

TEST_F(PropControllersTest, DoubleAndIntegerMapValuesLinearly) {
    SWPropControllerTable& t = Table(*c);
    ControlledProcessor& p = Proc(*c);
    ASSERT_TRUE(t.GetController(2)->GetPrimaryClient()->SetSource(F0, 5, 2));
    ASSERT_TRUE(t.GetController(1)->GetPrimaryClient()->SetSource(F0, 5, 3));

    struct Case {
        int value;
        double freq;
        int steps;
    };
    // The mapping is minimum + value / 16383 * (maximum - minimum). For steps, 12000 gives -5 +
    // 7.32 = 2.32, cut to 2, and 8192 gives a little above 0, cut to 0.
    const Case cases[] = {
        {0, 20.0, -5},
        {16383, 2000.0, 5},
        {8192, 20.0 + 8192.0 / 16383.0 * 1980.0, 0},
        {4000, 20.0 + 4000.0 / 16383.0 * 1980.0, -2},  // -2.558 truncates toward zero
        {12000, 20.0 + 12000.0 / 16383.0 * 1980.0, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.value);
        // Cleared for each row, so that a set flag can only come from the messages just sent.
        p.freq.ClearChanged();
        p.steps.ClearChanged();
        Send14(5, 2, k.value);
        Send14(5, 3, k.value);
        EXPECT_DOUBLE_EQ(p.freq.GetValue(), k.freq);
        EXPECT_EQ(p.steps.GetValue(), k.steps);
        EXPECT_TRUE(p.freq.IsChanged());
        EXPECT_TRUE(p.steps.IsChanged());
    }
    // Ties the formula used in the table to a number worked out by hand: 20 + 990.06 = 1010.06.
    EXPECT_NEAR(20.0 + 8192.0 / 16383.0 * 1980.0, 1010.1, 0.05);
}

TEST_F(PropControllersTest, BoolIsTrueFromSevenBitValue64) {
    ASSERT_TRUE(Table(*c).GetController(0)->GetPrimaryClient()->SetSource(B0, 6, 64));
    ControlledProcessor& p = Proc(*c);
    for (int v = 0; v < 128; ++v) {
        // The client receives v << 7, so the switch lies between 63 (8064) and 64 (8192). The loop
        // tries each 7-bit value.
        Send(0xB6, 64, v);
        EXPECT_EQ(p.on.GetValue(), v >= 64) << v;
    }
}

TEST_F(PropControllersTest, RangeSourcesMoveCentreAndWidthWithinTheLimits) {
    ControlledProcessor& p = Proc(*c);
    SWPropertyController* r = Table(*c).GetController(3);  // 0..100, now 20..40
    ASSERT_TRUE(r->GetPrimaryClient()->SetSource(F0, 7, 1));
    ASSERT_TRUE(r->GetSecondaryClient()->SetSource(F0, 7, 2));
    const float centre = 8192.0f / 16383.0f * 100.0f;

    Send14(7, 1, 8192);  // centre 50.003, width 20 kept
    EXPECT_FLOAT_EQ(p.span.GetLow(), centre - 10.0f);
    EXPECT_FLOAT_EQ(p.span.GetHigh(), centre + 10.0f);

    Send14(7, 2, 16383);  // width 100: cut at the top
    EXPECT_FLOAT_EQ(p.span.GetLow(), centre - 50.0f);
    EXPECT_FLOAT_EQ(p.span.GetHigh(), 100.0f);

    // The span was cut to about 0.003..100, a width of 99.997, yet the high end must come out as
    // 50 and not 49.998. The controller therefore has to remember the uncut width of 100 instead
    // of measuring the cut span.
    Send14(7, 1, 0);  // centre 0: the low half is cut off
    EXPECT_FLOAT_EQ(p.span.GetLow(), 0.0f);
    EXPECT_FLOAT_EQ(p.span.GetHigh(), 50.0f);

    // Changed elsewhere: the centre source keeps the width found there, the
    // width source keeps the centre found there.
    p.span.SetValue(60.0f, 70.0f);
    // The remembered width of 100 gives way to the width of 10 that was set from outside.
    Send14(7, 1, 8192);
    EXPECT_FLOAT_EQ(p.span.GetLow(), centre - 5.0f);
    EXPECT_FLOAT_EQ(p.span.GetHigh(), centre + 5.0f);
    p.span.SetValue(60.0f, 70.0f);
    p.span.ClearChanged();
    // The LSB sent first meets the MSB 127 still held from the full width above, so the width is
    // briefly about 99.2 and the span is cut at 100. The result must still lie at 65, which shows
    // that the centre, too, is remembered across a cut.
    Send14(7, 2, 0);  // width 0 around 65
    EXPECT_FLOAT_EQ(p.span.GetLow(), 65.0f);
    EXPECT_FLOAT_EQ(p.span.GetHigh(), 65.0f);
    EXPECT_TRUE(p.span.IsChanged());
}

TEST_F(PropControllersTest, RangeWidthNeverTurnsNegative) {
    ControlledProcessor& p = Proc(*c);
    SWPropertyController* r = Table(*c).GetController(7);  // -1..1, now -0.5..0.5
    ASSERT_TRUE(r->GetSecondaryClient()->SetSource(F0, 8, 2));
    // The width is mapped with the property's own limits, so with -1..1 the formula starts at -1,
    // which is raised to 0, and ends at 1, not at the full span of 2. The centre stays at 0, the
    // middle of -0.5..0.5.
    Send14(8, 2, 0);  // -1 by the formula
    EXPECT_FLOAT_EQ(p.pan.GetLow(), 0.0f);
    EXPECT_FLOAT_EQ(p.pan.GetHigh(), 0.0f);
    Send14(8, 2, 16383);  // width 1 around 0
    EXPECT_FLOAT_EQ(p.pan.GetLow(), -0.5f);
    EXPECT_FLOAT_EQ(p.pan.GetHigh(), 0.5f);
}

TEST_F(PropControllersTest, PresetControllerRecallsOnTheUserInterfaceThreadOnly) {
    ControlledProcessor& p = Proc(*c);
    SWPresetPropController& pc = Table(*c).GetPresetController();
    ASSERT_TRUE(pc.GetPrimaryClient()->SetSource(PC, 9, 0));
    p.freq.SetValue(100.0);
    c->StorePreset(3);
    p.freq.SetValue(200.0);
    c->StorePreset(4);
    // With no current preset, the 3 expected further down can only come from the recall.
    c->ClearCurrentPreset();

    Send(0xC9, 3);
    EXPECT_EQ(p.freq.GetValue(), 200.0);  // the MIDI thread recalls nothing itself
    EXPECT_EQ(pc.GetPendingPreset(), 3);
    // The call is static and serves the controllers of all contraptions; here it returns 1 for the
    // one recall made, and 0 once the request has been used up.
    EXPECT_EQ(SWPresetPropController::RecallPendingPresets(), 1);
    EXPECT_EQ(p.freq.GetValue(), 100.0);
    EXPECT_EQ(c->GetCurrentPreset(), 3);
    EXPECT_EQ(SWPresetPropController::RecallPendingPresets(), 0);

    // Slot 20 and above, and empty slots, are ignored; of the program changes
    // between two ticks the last one that names a stored slot is recalled.
    struct Case {
        std::vector<int> programs;  // sent between two ticks, from preset 3
        int recalled;               // -1: none
    };
    const Case cases[] = {
        {{20}, -1},
        {{7}, -1},
        {{7, 4}, 4},
        {{4, 7}, 4},  // the later request for an empty slot cancels nothing
        {{4, 20}, 4},
        {{4, 3}, 3},
        {{4, 7, 3, 20, 7}, 3},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::PrintToString(k.programs));
        // Puts each row back on preset 3 with frequency 100, so a row that recalls nothing must
        // still show 3 afterwards.
        c->RecallPreset(3);
        for (int program : k.programs) Send(0xC9, program);
        EXPECT_EQ(pc.GetPendingPreset(), k.recalled);
        SWPresetPropController::RecallPendingPresets();
        EXPECT_EQ(c->GetCurrentPreset(), k.recalled < 0 ? 3 : k.recalled);
        EXPECT_EQ(p.freq.GetValue(), k.recalled == 4 ? 200.0 : 100.0);
    }

    // A slot emptied after the request is not recalled.
    Send(0xC9, 4);
    // The slot is stored when the program change arrives and empty when the recall runs, so it has
    // to be checked at both times.
    c->ClearPreset(4);
    EXPECT_EQ(SWPresetPropController::RecallPendingPresets(), 0);
    EXPECT_EQ(c->GetCurrentPreset(), 3);
}

TEST_F(PropControllersTest, TableTextRoundTripsAndReadControllersAreLive) {
    // One entry of each shape: the preset controller, a bool, a double and a range with two
    // sources. Records are separated by commas and hold two numbers, or three for the range. The
    // spacing counts, as the text written back is compared character by character.
    const std::string text =
        "-1 -1 0 { } 0 0 30 -1 192 2 0 { 0 1, 2.5 19 } "
        "0.5 0.25 1.5 { } 1 1 10 3 176 1 64 { 0 1 } "
        ". "
        "-1 -1 0 { } 0 0 30 -1 240 0 9 { 1 440, 2 20.5 } "
        "-1 -1 0.25 { } 0 0 30 -1 176 3 10 176 3 11 { 0 10 20 } "
        ". . . . ";
    SWPropControllerTable& t = Table(*c);
    std::istringstream is(text);
    ASSERT_TRUE(t.ReadFromText(is));
    EXPECT_EQ(TextOf(t), text);
    // The first two numbers after the empty braces are the flag and the switch, both 1 in the
    // bool's entry.
    EXPECT_EQ(t.GetController(0)->GetSettings().flag, 1);
    EXPECT_TRUE(t.GetController(0)->GetSettings().switchOn);
    EXPECT_EQ(static_cast<SWDoublePropController*>(t.GetController(2))->GetRecords().size(), 2u);

    // The sources read are registered.
    ControlledProcessor& p = Proc(*c);
    // The entry of property 0 names 176 1 64, so controller 64 on channel 1 must now reach it
    // without a SetSource call from the test.
    Send(0xB1, 64, 127);
    EXPECT_TRUE(p.on.GetValue());
    Send14(0, 9, 16383);
    EXPECT_EQ(p.freq.GetValue(), 2000.0);

    // A second contraption reads the text written by the first.
    auto other = Make();
    std::istringstream again(TextOf(t));
    ASSERT_TRUE(Table(*other).ReadFromText(again));
    EXPECT_EQ(TextOf(Table(*other)), text);

    // A table without property controllers.
    auto third = Make();
    std::istringstream empty(". *");
    ASSERT_TRUE(Table(*third).ReadFromText(empty));
    EXPECT_FALSE(Table(*third).HasControllers());
}

TEST_F(PropControllersTest, BadEntriesFailTheStreamAndMakeNoController) {
    const std::string good = "-1 -1 0 { } 0 0 30 -1 176 0 7 {  } ";
    // A complete entry for a controller with one source; the space at its end lets it be joined
    // with dots.
    const std::string onlySlot2 = ". . . " + good + ". . . . . ";
    struct Case {
        const char* what;
        std::string text;
        std::string written;  // the table afterwards
    };
    // Reading stops at the first bad entry. Slots read before it keep their controllers, while the
    // bad slot and those after it stay empty: in the third row slot 2 survives, and slot 4, the
    // text property, fails the stream.
    const Case cases[] = {
        {"empty", "", ". *"},
        {"garbage", "x", ". *"},
        {"entry at a text property, the rest kept", ". . . " + good + ". " + good + ". . . ", onlySlot2},
        {"entry at min == max", ". . . . . . . " + good + ". ", ". *"},
        {"slots missing", ". . . " + good, onlySlot2},
        {"flag out of range", ". . . -1 -1 0 { } 300 0 30 -1 176 0 7 {  } . . . . . ", ". *"},
        {"switch not 0 or 1", ". . . -1 -1 0 { } 0 2 30 -1 176 0 7 {  } . . . . . ", ". *"},
        {"braces missing", ". . . -1 -1 0 0 0 30 -1 176 0 7 {  } . . . . . ", ". *"},
        {"not a number", ". . . -1 nan 0 { } 0 0 30 -1 176 0 7 {  } . . . . . ", ". *"},
        {"truncated entry", ". . . -1 -1 0 { } 0 0", ". *"},
        {"unterminated records", ". . . -1 -1 0 { } 0 0 30 -1 176 0 7 { 0 1", ". *"},
        {"record of the wrong shape", ". . . -1 -1 0 { } 0 0 30 -1 176 0 7 { 0 1 2 } . . . . . ", ". *"},
        {"range with one source", ". . . . -1 -1 0 { } 0 0 30 -1 176 0 7 {  } . . . . ", ". *"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // A new contraption for each row, so that written shows only what this text produced.
        auto fresh = Make();
        SWPropControllerTable& t = Table(*fresh);
        std::istringstream is(k.text);
        t.ReadFromText(is);
        EXPECT_TRUE(is.fail());
        EXPECT_EQ(TextOf(t), k.written);
        EXPECT_EQ(t.HasControllers(), k.written != ". *");
    }
}

TEST_F(PropControllersTest, SourcesTheServerNeverSendsAreKeptAsTheyStand) {
    // Each text names a source no message can reach (the preset controller or
    // the one of property 2 or 3); the message sent is the one its key would
    // alias, or the nearest one that exists.
    struct Case {
        const char* what;
        std::string text;
        int status, data1, data2;
    };
    // The part of an entry before the source; each row adds the source and the records.
    const std::string none = "-1 -1 0 { } 0 0 30 -1 ";
    const Case cases[] = {
        {"controller 98", ". . . " + none + "176 0 98 {  } . . . . . ", 0xB0, 98, 127},
        {"controller 127", ". . . " + none + "176 0 127 {  } . . . . . ", 0xB0, 127, 127},
        {"14-bit pair 40", ". . . " + none + "240 0 40 {  } . . . . . ", 0xB0, 40, 127},
        {"channel 16", ". . . " + none + "176 16 7 {  } . . . . . ", 0xB0, 7, 127},
        {"a note, not a controller", ". . . " + none + "144 0 7 {  } . . . . . ", 0x90, 7, 127},
        {"program change with a number", none + "192 0 5 {  } *", 0xC0, 0, 0},
        {"range, the width source out of reach", ". . . . " + none + "176 3 10 176 3 120 {  } . . . . ", 0xB3, 120, 127},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        auto fresh = Make();
        ControlledProcessor& p = Proc(*fresh);
        SWPropControllerTable& t = Table(*fresh);
        // Slot 0 must be stored, or a program change 0 that wrongly got through would find an
        // empty slot and the row would pass for the wrong reason.
        fresh->StorePreset(0);
        std::istringstream is(k.text);
        t.ReadFromText(is);
        // A source out of reach is not a syntax error: the stream stays good and the entry is
        // kept, only without receiving anything.
        EXPECT_FALSE(is.fail());
        EXPECT_EQ(TextOf(t), k.text) << "written back as it was read";
        const double freq = p.freq.GetValue();
        const MGRangeProperty::Range span = p.span.GetValue();
        fresh->ClearCurrentPreset();
        Send(k.status, k.data1, k.data2);
        EXPECT_EQ(p.freq.GetValue(), freq);
        // The high end is enough for the range row: a width message of 127 would raise it from 40
        // to about 79.6.
        EXPECT_EQ(p.span.GetValue().high, span.high);
        SWPresetPropController::RecallPendingPresets();
        EXPECT_EQ(fresh->GetCurrentPreset(), -1);
    }
}

// Contraptions with live controllers are made and deleted on this thread
// while another thread keeps sending the messages they listen to.
TEST_F(PropControllersTest, DeletingContraptionsWhileMessagesArriveIsSafe) {
    std::atomic<bool> stop{false};
    std::thread midi([&] {
        int v = 0;
        while (!stop.load(std::memory_order_relaxed)) {
            Send(0xB0, 7, v);
            Send(0xB0, 39, v);
            Send(0xB0, 10, v);
            // Programs 0..23 go past the 20 preset slots on purpose, so requests for slots that do
            // not exist arrive as well.
            Send(0xC0, v % 24);
            Send(0xE0, v, v);
            v = (v + 1) & 0x7f;
        }
    });
    for (int i = 0; i < 300; ++i) {
        auto k = Make();
        SWPropControllerTable& t = Table(*k);
        t.GetPresetController().GetPrimaryClient()->SetSource(PC, 0, 0);
        t.GetController(0)->GetPrimaryClient()->SetSource(B0, 0, 10);
        t.GetController(1)->GetPrimaryClient()->SetSource(0xE0, 0, 0);
        // Pair 7 is made of controllers 7 and 39, which the range controller below also uses as
        // two separate 7-bit sources, so one message calls clients of both kinds.
        t.GetController(2)->GetPrimaryClient()->SetSource(F0, 0, 7);
        t.GetController(3)->GetPrimaryClient()->SetSource(B0, 0, 7);
        t.GetController(3)->GetSecondaryClient()->SetSource(B0, 0, 39);
        k->StorePreset(i % 20);
        // Wait until messages reach this contraption, then delete it while
        // they keep coming.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        // 440 is the starting value and no 14-bit value maps to it exactly (it would take
        // 3475.18), so a change proves that a message arrived. The two-second limit turns a
        // missing message into a failed expectation instead of a hang.
        while (Proc(*k).freq.GetValue() == 440.0 && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
        EXPECT_NE(Proc(*k).freq.GetValue(), 440.0);
        // Recalls run on this thread while messages keep coming, so a new request may still be
        // pending when the contraption is deleted on the next line.
        SWPresetPropController::RecallPendingPresets();
        k.reset();
    }
    stop = true;
    midi.join();
    // A request left by a deleted contraption must have gone with it; the fixture's own
    // contraption has no source here and adds none.
    EXPECT_EQ(SWPresetPropController::RecallPendingPresets(), 0);
}

}  // namespace
