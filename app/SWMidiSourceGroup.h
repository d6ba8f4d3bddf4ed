#pragma once
// One MIDI source of a parameter controller as both MIDI assignment dialogs
// show it: a group box with the controller kind, the channel, the control
// number and the button that learns the source from the next message that
// arrives. Edits go straight into the controller's client (which moves its
// registration with the MIDI control server); nothing is kept here.
#include <string>

#include "platform/seams/posting.h"

class KWNumberEdit;
class SWMidiControlClient;
class TComboBox;
class TForm;
class TGroupBox;
class TLabel;
class TToolbarButton;
class TWinControl;

class SWMidiSourceGroup {
public:
    // Where the controls lie inside the group box.
    struct Layout {
        int left, top, width, height;  // the box in its parent
        int controlLeft;               // the combo boxes and the number edit
        int controllerWidth;           // the controller kind combo
    };

    // Builds the box (named boxName) and its controls, named with the prefix:
    // prefix + "ControllerLabel", "ControllerComboBox", "ChannelLabel",
    // "ChannelComboBox", "ControlNumberLabel", "ControlNumberEdit",
    // "QuickMapButton". The form owns them all.
    SWMidiSourceGroup(TForm& form, TWinControl& parent, const std::string& boxName, const std::string& prefix,
                      const Layout& layout);

    TGroupBox* Box;
    TLabel* ControllerLabel;
    TComboBox* ControllerComboBox;
    TLabel* ChannelLabel;
    TComboBox* ChannelComboBox;
    TLabel* ControlNumberLabel;
    KWNumberEdit* ControlNumberEdit;
    TToolbarButton* QuickMapButton;

    // The controller kind combo's items and the message types they stand for;
    // any other type shows as "(None)".
    static int TypeToIndex(int type);
    static int IndexToType(int index);
    // The control number a source keeps when its type becomes `type`: 0 unless
    // a control change; a 14-bit pair takes 0..31 (n - 32 for the second
    // controller of a pair, else 0).
    static int NumberForType(int type, int number);
    // The source a learn notice names: ((type | channel) << 8) | number.
    static void DecodeLearnKey(int key, int& type, int& channel, int& number);

    // Shows a source: kind, channel and number, with the enabling rule.
    void ShowSource(int type, int channel, int number);
    void ShowSource(const SWMidiControlClient& client);
    // Type 0 disables the channel and the number; control changes enable the
    // number (0..97, or 0..31 for a pair), other types disable it.
    void ApplyEnablingRule(int type);
    // Every control of the group and the box (the learn button too), or none
    // of them but those the enabling rule leaves off.
    void SetControlsEnabled(bool enabled);

    // The user's edits, written into the client: the kind from the combo
    // (with the number it keeps, shown), the channel, the number.
    void TakeType(SWMidiControlClient& client);
    void TakeChannel(SWMidiControlClient& client);
    void TakeNumber(SWMidiControlClient& client, double value);
    // A learn notice: the source shown and written into the client; the
    // learn button is released.
    void TakeLearntSource(SWMidiControlClient& client, int key);

    // One source is learnt at a time: this group's button goes down, the
    // other's up, and the server tells the window of the next source.
    void StartLearning(SWMidiSourceGroup& other, plat::WindowHandle window);
    // Both buttons up, and the window's request taken off the server.
    static void EndLearning(SWMidiSourceGroup& a, SWMidiSourceGroup& b, plat::WindowHandle window);
};
