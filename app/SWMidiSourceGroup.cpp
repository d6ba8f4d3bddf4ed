/*
 * Builds and drives the controls for one MIDI source and carries values between them and the
 * client passed in with each call. ShowSource goes from a source to the controls: kind and channel
 * first, then the enabling rule, then the number. The Take methods go the other way and write
 * through SetSource, either from a control the user changed or from a learn key. Two groups share
 * one learn request on the control server, so StartLearning and EndLearning each set the buttons
 * of both.
 */
#include "app/SWMidiSourceGroup.h"

#include <cmath>

#include "app/Pictures.h"
#include "controls/KWNumberEdit.h"
#include "controls/toolbars/DockKitButtons.h"
#include "core/patch/SWMidiControlServer.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/GroupBox.h"
#include "platform/forms/Labels.h"

namespace {
// The kinds in the order of the combo's items.
constexpr int kTypes[] = {SWMidiControlClient::TypeNone,     SWMidiControlClient::TypeControl7,
                          SWMidiControlClient::TypeControl14, SWMidiControlClient::TypeProgram,
                          SWMidiControlClient::TypePressure,  SWMidiControlClient::TypePitchBend};
constexpr int kTypeCount = static_cast<int>(sizeof kTypes / sizeof kTypes[0]);

bool IsControlChange(int type) {
    return type == SWMidiControlClient::TypeControl7 || type == SWMidiControlClient::TypeControl14;
}
}  // namespace

SWMidiSourceGroup::SWMidiSourceGroup(TForm& form, TWinControl& parent, const std::string& boxName,
                                     const std::string& prefix, const Layout& layout) {
    Box = new TGroupBox(&form);
    Box->SetName(boxName);
    Box->SetParent(&parent);
    Box->SetBounds(layout.left, layout.top, layout.width, layout.height);
    Box->SetCaption("MIDI Control Source");

    auto label = [&](const char* name, int top, const char* caption) {
        auto* l = new TLabel(&form);
        l->SetName(prefix + name);
        l->SetParent(Box);
        l->SetLeft(12);
        l->SetTop(top);
        l->SetCaption(caption);
        return l;
    };
    auto combo = [&](const char* name, int top, int width, int tabOrder) {
        auto* c = new TComboBox(&form);
        c->SetName(prefix + name);
        c->SetParent(Box);
        c->SetBounds(layout.controlLeft, top, width, 21);
        c->SetTabOrder(tabOrder);
        return c;
    };
    ControllerLabel = label("ControllerLabel", 24, "Controller:");
    ControllerComboBox = combo("ControllerComboBox", 20, layout.controllerWidth, 0);
    ControllerComboBox->SetItems({"(None)", "7 bit Control Change", "14 bit Control Change", "Program Change",
                                  "Channel Pressure", "Pitch Bend"});
    ChannelLabel = label("ChannelLabel", 52, "Channel:");
    ChannelComboBox = combo("ChannelComboBox", 48, 60, 1);
    std::vector<std::string> channels;
    // The items read 1 to 16, but the client's channel is the item index, 0 to 15: the item "10"
    // stands for channel 9.
    for (int i = 1; i <= 16; ++i) channels.push_back(std::to_string(i));
    ChannelComboBox->SetItems(channels);
    ControlNumberLabel = label("ControlNumberLabel", 80, "Control Number:");

    ControlNumberEdit = new KWNumberEdit(&form);
    ControlNumberEdit->SetName(prefix + "ControlNumberEdit");
    ControlNumberEdit->SetParent(Box);
    ControlNumberEdit->SetBounds(layout.controlLeft, 76, 60, 21);
    // A first maximum; ApplyEnablingRule replaces it when a control change kind is shown.
    ControlNumberEdit->SetMax(96);
    ControlNumberEdit->SetIncrement(1);
    ControlNumberEdit->SetIntegersOnly(true);
    ControlNumberEdit->SetEditTabStop(true);
    ControlNumberEdit->SetTabOrder(2);

    QuickMapButton = new TToolbarButton(&form);
    QuickMapButton->SetName(prefix + "QuickMapButton");
    QuickMapButton->SetParent(Box);
    QuickMapButton->SetBounds(layout.controlLeft + 70, 75, 23, 22);
    // With all-up allowed, the button can stay down while a source is learnt and come up again
    // without another button taking its place.
    QuickMapButton->SetAllowAllUp(true);
    QuickMapButton->SetGroupIndex(1);
    QuickMapButton->SetDisplayMode(dmGlyphOnly);
    TBitmap glyph;
    sw::DrawLearnGlyph(glyph);
    QuickMapButton->SetGlyph(glyph);
}

// The search starts at 1 because index 0 is also the answer for a type that is not in the table.
int SWMidiSourceGroup::TypeToIndex(int type) {
    for (int i = 1; i < kTypeCount; ++i)
        if (kTypes[i] == type) return i;
    return 0;
}

// An index outside the table, such as the -1 of a combo with nothing selected, gives type 0.
int SWMidiSourceGroup::IndexToType(int index) { return index >= 0 && index < kTypeCount ? kTypes[index] : 0; }

int SWMidiSourceGroup::NumberForType(int type, int number) {
    if (!IsControlChange(type)) return 0;
    if (type == SWMidiControlClient::TypeControl14) {
        // The second test sees the number already reduced. Going to a 14-bit pair, 7 stays 7, 39
        // becomes 39 - 32 = 7, and 70 becomes 38, which is still too high and ends as 0.
        const int pairs = SWMidiControlServer::kPairedControls;
        if (number >= pairs) number -= pairs;
        if (number >= pairs) number = 0;
    }
    return number < 0 ? 0 : number;
}

// For key 0xB307 the upper byte 0xB3 splits into type 0xB0 and channel 3, which the combo shows as
// "4", and the lower byte gives number 7. The masks drop anything above the 16 bits.
void SWMidiSourceGroup::DecodeLearnKey(int key, int& type, int& channel, int& number) {
    type = (key >> 8) & 0xF0;
    channel = (key >> 8) & 0x0F;
    number = key & 0xFF;
}

void SWMidiSourceGroup::ShowSource(int type, int channel, int number) {
    ControllerComboBox->SetItemIndex(TypeToIndex(type));
    ChannelComboBox->SetItemIndex(channel);
    // The range first, so the number is not held within the old one. A type
    // the combo does not offer is treated as the "(None)" it shows.
    ApplyEnablingRule(IndexToType(TypeToIndex(type)));
    ControlNumberEdit->SetValue(number);
    ControlNumberEdit->UpdateText();
}

void SWMidiSourceGroup::ShowSource(const SWMidiControlClient& client) {
    ShowSource(client.GetType(), client.GetChannel(), client.GetNumber());
}

void SWMidiSourceGroup::ApplyEnablingRule(int type) {
    const bool any = type != SWMidiControlClient::TypeNone;
    ChannelComboBox->SetEnabled(any);
    ChannelLabel->SetEnabled(any);
    const bool numbered = any && IsControlChange(type);
    ControlNumberEdit->SetEnabled(numbered);
    ControlNumberLabel->SetEnabled(numbered);
    // For other kinds the maximum stays as it last was; the edit is disabled then.
    if (numbered)
        ControlNumberEdit->SetMax(type == SWMidiControlClient::TypeControl14 ? SWMidiControlServer::kPairedControls - 1
                                                                             : SWMidiControlServer::kHighestControl);
}

// Sets all controls alike without looking at the kind. After enabling, ApplyEnablingRule or
// ShowSource has to run to turn the channel and number off again where the kind does not use them.
void SWMidiSourceGroup::SetControlsEnabled(bool enabled) {
    Box->SetEnabled(enabled);
    ControllerLabel->SetEnabled(enabled);
    ControllerComboBox->SetEnabled(enabled);
    ChannelLabel->SetEnabled(enabled);
    ChannelComboBox->SetEnabled(enabled);
    ControlNumberLabel->SetEnabled(enabled);
    ControlNumberEdit->SetEnabled(enabled);
    QuickMapButton->SetEnabled(enabled);
}

// The number comes from the client, not from the edit, and the client is written before it is
// shown because ShowSource reads it back. With number 39 held, choosing the 14-bit kind stores 7
// and the edit then shows 7 within its new range.
void SWMidiSourceGroup::TakeType(SWMidiControlClient& client) {
    const int type = IndexToType(ControllerComboBox->ItemIndex());
    const int number = NumberForType(type, client.GetNumber());
    client.SetSource(type, client.GetChannel(), number);
    ShowSource(client);
}

void SWMidiSourceGroup::TakeChannel(SWMidiControlClient& client) {
    const int channel = ChannelComboBox->ItemIndex();
    // With no channel selected the client keeps the one it has.
    if (channel < 0) return;
    client.SetSource(client.GetType(), channel, client.GetNumber());
}

// NaN and infinity have no int value, so they leave the client unchanged; 12.9 is stored as 12.
// The value is not checked against the kind here: that range is kept by the maximum set on the
// edit.
void SWMidiSourceGroup::TakeNumber(SWMidiControlClient& client, double value) {
    if (!std::isfinite(value)) return;
    client.SetSource(client.GetType(), client.GetChannel(), static_cast<int>(std::trunc(value)));
}

void SWMidiSourceGroup::TakeLearntSource(SWMidiControlClient& client, int key) {
    int type, channel, number;
    DecodeLearnKey(key, type, channel, number);
    ShowSource(type, channel, number);
    client.SetSource(type, channel, number);
    // Only the button is released here. The learn window on the server is not touched.
    QuickMapButton->SetDown(false);
}

// The learn key does not say which group asked; after this call the button that is down does. A
// second call replaces the window the server held before.
void SWMidiSourceGroup::StartLearning(SWMidiSourceGroup& other, plat::WindowHandle window) {
    other.QuickMapButton->SetDown(false);
    QuickMapButton->SetDown(true);
    SWMidiControlServer::Instance().SetQuickMapWindow(window);
}

void SWMidiSourceGroup::EndLearning(SWMidiSourceGroup& a, SWMidiSourceGroup& b, plat::WindowHandle window) {
    a.QuickMapButton->SetDown(false);
    b.QuickMapButton->SetDown(false);
    // Besides the user-interface thread only the MIDI thread changes the
    // learn window, and only to clear it: another window's request stays.
    SWMidiControlServer& server = SWMidiControlServer::Instance();
    if (server.GetQuickMapWindow() == window) server.ClearQuickMapWindow();
}
