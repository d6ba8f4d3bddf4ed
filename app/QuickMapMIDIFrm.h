#pragma once
// The Quick-Map MIDI dialog. For now an empty window of its name, made at
// program entry like every dialog; its controls come with its own work.
#include "platform/forms/Forms.h"

class TQuickMapMIDIForm : public TForm {
public:
    explicit TQuickMapMIDIForm(TComponent* owner);
    ~TQuickMapMIDIForm() override;
};

extern TQuickMapMIDIForm* QuickMapMIDIForm;
