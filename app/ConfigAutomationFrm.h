#pragma once
// The Parameter Modulation dialog: every contraption of the document as a
// tree with its preset number and the parameters MIDI can move, each marked
// with whether it has a MIDI source (and the automation flag), and below the
// selected one's sources: the first, and for a range the second (the width).
// Every edit goes straight into the controller and its registration with the
// MIDI control server; Close undoes nothing. A source can also be learnt from
// the next MIDI message: the server posts its key to this window.
//
// Made once at start-up; the main window's Control menu and the parameter
// popup's "Setup Modulation..." open it. User-interface thread.
#include "app/MidiSourceDialog.h"

class SWContraption;
class SWPropertyController;
class TButton;
class TImageList;
class TLabel;
class TPageControl;
class TPanel;
class TTabSheet;
class TTreeNode;
class TTreeView;

class TConfigAutomationForm : public TMidiSourceDialog {
public:
    explicit TConfigAutomationForm(TComponent* owner);
    ~TConfigAutomationForm() override;

    // The one made at start-up; made on first use when there is none.
    static TConfigAutomationForm& Instance();

    // Shows the dialog for the document as it is now: the contraption's node
    // (none: no node) opens and its property at that index (-1: none) is
    // selected. Returns the modal result (mrOk from Close).
    TModalResult Execute(SWContraption* contraption, int propertyIndex);

    // What a node's picture tells of a controller: 1 when it has a MIDI source,
    // plus 2 when its automation flag is set; 0 for none.
    static int ControllerState(SWPropertyController* controller);

    TLabel* Label1;
    TTreeView* TreeView1;
    TLabel* Label2;
    TLabel* ParameterNameLabel;
    TLabel* Label3;
    TLabel* TotalRangeLabel;
    TPageControl* PageControl1;
    TTabSheet* TabSheet1;  // holds GroupBox1 and GroupBox2
    TTabSheet* Range;
    TPanel* Panel1;
    TButton* OKButton;
    TButton* HelpButton;
    TImageList* StatesImageList;

protected:
    // Takes the learn notice (WM_USER with the source key).
    void Dispatch(TMessage& message) override;
    void AfterSourceEdit() override;
    void QuickMapButtonClick(bool primary) override;

private:
    void FormCreate();
    void FormShow();
    void FormHide();
    void TreeView1Changing(TTreeNode* node, bool& allowChange);
    void TreeView1Change();
    void OKButtonClick();
    void HelpButtonClick();

    static SWPropertyController* ControllerOf(TTreeNode* node);
    // The state of a contraption node: its children's states together.
    static int ChildrenState(TTreeNode* contraptionNode);
    void RefreshIcons();

    SWContraption* requestedContraption_ = nullptr;
    int requestedIndex_ = -1;
};

// The instance made at start-up, or none.
extern TConfigAutomationForm* ConfigAutomationForm;
