#pragma once
// The Quick-Map MIDI Controller dialog: maps one parameter to the next MIDI
// source the user moves. It starts learning as it opens, takes the first
// source as the parameter's (for a range: its centre) and closes; for a
// range it learns the width 300 ms later and then closes. Sources can also be
// set by hand, which ends the automatic sequence. Every change goes straight
// into the parameter's controller; OK and Cancel undo nothing.
//
// Made once at start-up; the parameter popup's "Quick-map MIDI
// Controller..." opens it. User-interface thread.
#include "app/MidiSourceDialog.h"

class MGPropertyInfo;
class SWContraption;
class TButton;
class TLabel;
class TTimer;

class TQuickMapMIDIForm : public TMidiSourceDialog {
public:
    static constexpr int kFullHeight = 263;  // both sources
    static constexpr int kShortHeight = 145;  // one source: the second group lies below

    explicit TQuickMapMIDIForm(TComponent* owner);
    ~TQuickMapMIDIForm() override;

    // The one made at start-up; made on first use when there is none.
    static TQuickMapMIDIForm& Instance();

    // Shows the dialog for the property at that index; a property MIDI
    // cannot move (no controller) opens nothing.
    void Execute(SWContraption& contraption, int propertyIndex, const MGPropertyInfo& info);

    // Learning on its own: the dialog closes once the sources are learnt.
    bool Automatic() const { return automatic_; }

    TLabel* Label2;
    TLabel* ParameterNameLabel;
    TButton* Button1;
    TButton* Button2;
    TTimer* QuickMapDelay;

protected:
    // Takes the learn notice (WM_USER with the source key).
    void Dispatch(TMessage& message) override;
    // Every edit by hand ends the automatic sequence.
    void BeforeSourceEdit() override { automatic_ = false; }
    void QuickMapButtonClick(bool primary) override;

private:
    void FormShow();
    void FormHide();
    void QuickMapDelayTimer();

    bool automatic_ = false;
    int learntCentreKey_ = -1;  // the centre's source, while the width is learnt on its own
};

// The instance made at start-up, or none.
extern TQuickMapMIDIForm* QuickMapMIDIForm;
