#include "app/QuickMapMIDIFrm.h"

TQuickMapMIDIForm* QuickMapMIDIForm = nullptr;

TQuickMapMIDIForm::TQuickMapMIDIForm(TComponent* owner) : TForm(owner) {
    BeginLoading();
    SetName("QuickMapMIDIForm");
    SetCaption("Quick-Map MIDI");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    EndLoading();
    QuickMapMIDIForm = this;
    DoCreate();
}

TQuickMapMIDIForm::~TQuickMapMIDIForm() {
    if (QuickMapMIDIForm == this) QuickMapMIDIForm = nullptr;
}
