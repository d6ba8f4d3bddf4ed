/*
 * Runs the dialog that assigns MIDI sources to the parameters of the document's contraptions.
 * Execute records which parameter is wanted and shows the form modally; FormShow then rebuilds the
 * tree from the document, and TreeView1Change hands the selected node's controller to the base
 * dialog through ShowController. A contraption node carries its SWContraption pointer as data and
 * a child carries a property index, so ControllerOf needs a child and its parent to find a
 * controller. Those pointers are raw, so Execute empties the tree again before it returns. Source
 * edits and learnt keys end in RefreshIcons and MarkDocumentModified.
 */
#include "app/ConfigAutomationFrm.h"

#include "app/ContraptionForm.h"
#include "app/HelpContexts.h"
#include "app/Pictures.h"
#include "controls/toolbars/DockKitButtons.h"
#include "core/document/SWDocument.h"
#include "core/patch/MGSignalProcessor.h"
#include "core/patch/SWContraption.h"
#include "core/patch/SWMidiControlServer.h"
#include "core/patch/SWPropControllerTable.h"
#include "core/signal/MGProperty.h"
#include "core/signal/MGPropertyTable.h"
#include "core/signal/MGPropertyUnits.h"
#include "platform/forms/FormResource.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/GroupBox.h"
#include "platform/forms/ImgList.h"
#include "platform/forms/Labels.h"
#include "platform/forms/PageControl.h"
#include "platform/forms/TreeView.h"
#include "platform/seams/help.h"

TConfigAutomationForm* ConfigAutomationForm = nullptr;

namespace {
// Property indexes start at 0, so -1 cannot be taken for one.
constexpr std::intptr_t kPresetNode = -1;  // the data of a "Preset Number" node
// Images 0 to 3 picture contraption states and 4 to 7 parameter states: a parameter in state 3
// gets image 4 + 3 = 7. The strip drawn in FormCreate has to keep this order.
constexpr int kParameterImages = 4;        // parameter pictures follow the contraption ones

// Bool, int, double and range properties with a range to move in.
bool IsModulatable(MGPropertyTable& table, int index) {
    const int kind = table.GetProperty(index).GetKind();
    const MGPropertyInfo& info = table.GetInfo(index);
    // The comparison leans on the order of the kind values: those up to KindRange qualify. A
    // property whose minimum equals its maximum has nowhere to move and is left out.
    return kind <= MGProperty::KindRange && info.minimum != info.maximum;
}
}  // namespace

TConfigAutomationForm::TConfigAutomationForm(TComponent* owner) : TMidiSourceDialog(owner) {
    BeginLoading();
    SetName("ConfigAutomationForm");
    SetCaption("Parameter Modulation");
    SetBorderStyle(bsDialog);
    SetBorderIcons(biSystemMenu);
    SetPosition(poScreenCenter);
    SetClientWidth(535);
    SetClientHeight(400);

    Label1 = formres::AddLabel(this, "Label1", "Parameters:", 8, 8);
    TreeView1 = new TTreeView(this);
    TreeView1->SetName("TreeView1");
    TreeView1->SetParent(this);
    TreeView1->SetBounds(8, 24, 217, 368);
    TreeView1->SetReadOnly(true);
    TreeView1->SetIndent(19);
    TreeView1->SetTabOrder(0);
    TreeView1->OnChanging = [this](TObject*, TTreeNode* node, bool& allow) { TreeView1Changing(node, allow); };
    TreeView1->OnChange = [this](TObject*, TTreeNode*) { TreeView1Change(); };
    Label2 = formres::AddLabel(this, "Label2", "Parameter:", 236, 8);
    ParameterNameLabel = formres::AddLabel(this, "ParameterNameLabel", "", 340, 8);
    Label3 = formres::AddLabel(this, "Label3", "Available Range:", 236, 28);
    TotalRangeLabel = formres::AddLabel(this, "TotalRangeLabel", "", 340, 28);

    PageControl1 = new TPageControl(this);
    PageControl1->SetName("PageControl1");
    PageControl1->SetParent(this);
    PageControl1->SetBounds(236, 52, 291, 304);
    PageControl1->SetTabWidth(80);
    PageControl1->SetTabOrder(1);
    TabSheet1 = new TTabSheet(this);
    TabSheet1->SetName("TabSheet1");
    TabSheet1->SetCaption("Sources");
    TabSheet1->SetPageControl(PageControl1);
    BuildSourceGroups(*TabSheet1, {6, 6, 271, 120, 110, 150}, {6, 134, 271, 120, 110, 150});

    Range = new TTabSheet(this);
    Range->SetName("Range");
    Range->SetCaption("MIDI Range");
    Range->SetPageControl(PageControl1);
    Panel1 = new TPanel(this);
    Panel1->SetName("Panel1");
    Panel1->SetParent(Range);
    Panel1->SetBevelOuter(bvNone);
    Panel1->SetAlign(alClient);
    Panel1->SetCaption("Coming Soon...");
    PageControl1->SetActivePage(TabSheet1);

    auto button = [&](const char* name, int x, const char* caption, int tabOrder) {
        auto* b = new TButton(this);
        b->SetName(name);
        b->SetParent(this);
        b->SetBounds(x, 366, 75, 25);
        b->SetCaption(caption);
        b->SetTabOrder(tabOrder);
        return b;
    };
    OKButton = button("OKButton", 364, "Close", 2);
    OKButton->OnClick = [this](TObject*) { OKButtonClick(); };
    HelpButton = button("HelpButton", 452, "&Help", 3);
    HelpButton->OnClick = [this](TObject*) { HelpButtonClick(); };

    StatesImageList = new TImageList(this, 16, 16);
    StatesImageList->SetName("StatesImageList");

    // Set before DoCreate at the end, so that FormCreate can run from there and give the tree its
    // pictures before the first showing.
    OnCreate = [this](TObject*) { FormCreate(); };
    OnShow = [this](TObject*) { FormShow(); };
    OnHide = [this](TObject*) { FormHide(); };
    EndLoading();
    // Only a form that finds the global empty takes it and installs the popup hook. The hook goes
    // through Instance() and so captures no pointer to this form.
    if (!ConfigAutomationForm) {
        ConfigAutomationForm = this;
        TContraptionForm::SetupModulation = [](SWContraption& c, int index) { Instance().Execute(&c, index); };
    }
    DoCreate();
}

TConfigAutomationForm::~TConfigAutomationForm() {
    // A form that does not hold the global must not remove the hook of the one that does.
    if (ConfigAutomationForm == this) {
        ConfigAutomationForm = nullptr;
        TContraptionForm::SetupModulation = nullptr;
    }
}

TConfigAutomationForm& TConfigAutomationForm::Instance() {
    // The constructor sets ConfigAutomationForm itself, so the result of new need not be kept;
    // Application is the owner.
    if (!ConfigAutomationForm) new TConfigAutomationForm(Application);
    return *ConfigAutomationForm;
}

TModalResult TConfigAutomationForm::Execute(SWContraption* contraption, int propertyIndex) {
    // FormShow reads these two while ShowModal runs, so they are set before it.
    requestedContraption_ = contraption;
    requestedIndex_ = propertyIndex;
    TModalResult result = ShowModal();
    // The tree names contraptions that may go once the dialog is closed.
    controller_ = nullptr;
    requestedContraption_ = nullptr;
    requestedIndex_ = -1;
    TreeView1->ClearNodes();
    return result;
}

void TConfigAutomationForm::FormCreate() {
    TBitmap strip;
    sw::DrawModulationSources(strip);
    StatesImageList->AddMasked(strip, clRed);
    TreeView1->SetImages(StatesImageList);
}

// Either client is enough for the MIDI part, which gives 1; a non-zero settings flag adds 2. A
// controller with only a secondary source and the flag set gives 1 + 2 = 3.
int TConfigAutomationForm::ControllerState(SWPropertyController* controller) {
    if (!controller) return 0;
    auto has = [](SWMidiControlClient* c) { return c && c->GetType() != SWMidiControlClient::TypeNone; };
    const bool midi = has(controller->GetPrimaryClient()) || has(controller->GetSecondaryClient());
    const bool automation = controller->GetSettings().flag != 0;
    return (midi ? 1 : 0) + (automation ? 2 : 0);
}

SWPropertyController* TConfigAutomationForm::ControllerOf(TTreeNode* node) {
    // Contraption nodes have no parent and so no controller. The cast below holds only because
    // FormShow stored the contraption's pointer as the parent's data.
    if (!node || !node->Parent()) return nullptr;
    auto* contraption = reinterpret_cast<SWContraption*>(node->Parent()->Data());
    SWPropControllerTable& table = *contraption->GetControllerTable();
    if (node->Data() == kPresetNode) return &table.GetPresetController();
    return table.GetController(static_cast<int>(node->Data()));
}

int TConfigAutomationForm::ChildrenState(TTreeNode* contraptionNode) {
    int state = 0;
    // The states are joined bit by bit: one child in state 1 and another in state 2 give the
    // contraption 3, just as a single child with both would.
    for (int i = 0; i < contraptionNode->Count(); ++i) state |= ControllerState(ControllerOf(contraptionNode->Item(i)));
    return state;
}

void TConfigAutomationForm::FormShow() {
    TreeView1->ClearNodes();
    TTreeNode* requested = nullptr;
    SWDocument* doc = SWDocument::Instance();
    const int count = doc ? doc->GetContraptionCount() : 0;
    for (int i = 0; i < count; ++i) {
        SWContraption* c = doc->GetContraption(i);
        // A contraption without a processor has no property table to list.
        if (!c || !c->GetProcessor()) continue;
        TTreeNode* root = TreeView1->AddChild(nullptr, c->GetName(), reinterpret_cast<std::intptr_t>(c));
        auto add = [&](const std::string& text, std::intptr_t data, SWPropertyController* controller) {
            TTreeNode* node = TreeView1->AddChild(root, text, data);
            const int image = kParameterImages + ControllerState(controller);
            node->SetImageIndex(image);
            node->SetSelectedIndex(image);
            return node;
        };
        SWPropControllerTable& controllers = *c->GetControllerTable();
        add("Preset Number", kPresetNode, &controllers.GetPresetController());
        MGPropertyTable& table = c->GetProcessor()->GetPropertyTable();
        for (int p = 0; p < table.GetCount(); ++p) {
            if (!IsModulatable(table, p)) continue;
            SWPropertyController* controller = controllers.GetController(p);
            if (!controller) continue;
            TTreeNode* node = add(table.GetInfo(p).name, p, controller);
            if (c == requestedContraption_ && p == requestedIndex_) requested = node;
        }
        // Worked out only now, because it reads the controllers of the children just added.
        const int state = ChildrenState(root);
        root->SetImageIndex(state);
        root->SetSelectedIndex(state);
        if (c == requestedContraption_) root->SetExpanded(true);
    }
    // Still null when the wanted parameter is not in the tree, for instance because its minimum
    // equals its maximum; no node is selected then.
    TreeView1->SetSelected(requested);
    // Called directly, so that the labels and source groups are brought up to date even if the
    // selection did not change.
    TreeView1Change();
    TreeView1->SetFocus();
}

// Hiding gives up a learn in progress, whichever way the dialog was closed.
void TConfigAutomationForm::FormHide() { EndLearning(); }

void TConfigAutomationForm::TreeView1Changing(TTreeNode* node, bool& allowChange) {
    // Contraption nodes only group their parameters.
    allowChange = node && node->Parent();
}

void TConfigAutomationForm::TreeView1Change() {
    TTreeNode* node = TreeView1->Selected();
    SWPropertyController* controller = nullptr;
    if (node && node->Parent()) {
        auto* contraption = reinterpret_cast<SWContraption*>(node->Parent()->Data());
        ParameterNameLabel->SetCaption(node->Parent()->Text() + "." + node->Text());
        if (node->Data() == kPresetNode) {
            // The preset node has no entry in the property table, so its range is fixed text; for
            // the others the property's own units format the limits.
            TotalRangeLabel->SetCaption("1 - 20");
        } else {
            const MGPropertyInfo& info =
                contraption->GetProcessor()->GetPropertyTable().GetInfo(static_cast<int>(node->Data()));
            TotalRangeLabel->SetCaption(info.units->Format(info.minimum) + " - " + info.units->Format(info.maximum));
        }
        controller = ControllerOf(node);
    } else {
        ParameterNameLabel->SetCaption("");
        TotalRangeLabel->SetCaption("");
    }
    // True means there is a second source to show, so the groups are named for the centre and the
    // width; otherwise one group with a plain caption remains.
    if (ShowController(controller)) {
        GroupBox1->SetCaption("MIDI Control Source ( Center Value ) ");
        GroupBox2->SetCaption("MIDI Control Source ( Width ) ");
        GroupBox2->SetVisible(true);
    } else {
        GroupBox1->SetCaption("MIDI Control Source");
        GroupBox2->SetVisible(false);
    }
    RefreshIcons();
}

void TConfigAutomationForm::AfterSourceEdit() {
    RefreshIcons();
    MarkDocumentModified();
}

void TConfigAutomationForm::QuickMapButtonClick(bool primary) {
    // Learning needs the button down and a client to receive the key; letting the button up ends
    // it.
    if (Group(primary).QuickMapButton->Down() && Client(primary)) {
        StartLearning(primary);
    } else {
        EndLearning();
    }
    if (primary) MarkDocumentModified();
}

void TConfigAutomationForm::Dispatch(TMessage& message) {
    if (message.Msg != plat::WM_USER) {
        TMidiSourceDialog::Dispatch(message);
        return;
    }
    // A notice that comes after the dialog was closed, or after the learn
    // was given up, finds no button down and changes nothing.
    if (!Visible()) return;
    const int key = static_cast<int>(message.WParam);
    // The primary group is asked first, and the return below lets one notice fill one group at
    // most.
    for (bool primary : {true, false}) {
        SWMidiSourceGroup& g = Group(primary);
        SWMidiControlClient* client = Client(primary);
        if (!g.QuickMapButton->Down() || !client) continue;
        g.TakeLearntSource(*client, key);
        RefreshIcons();
        MarkDocumentModified();
        return;
    }
}

void TConfigAutomationForm::RefreshIcons() {
    TTreeNode* node = TreeView1->Selected();
    if (!node || !node->Parent()) return;
    auto show = [](TTreeNode* n, int image) {
        // A node that already shows the right picture is skipped, which spares a repaint.
        if (n->ImageIndex() == image && n->SelectedIndex() == image) return;
        n->SetImageIndex(image);
        n->SetSelectedIndex(image);
        n->Invalidate();
    };
    show(node, kParameterImages + ControllerState(ControllerOf(node)));
    // The parent joins the states of its children, so one edit can change its picture too.
    show(node->Parent(), ChildrenState(node->Parent()));
}

void TConfigAutomationForm::OKButtonClick() {
    MarkDocumentModified();
    SetModalResult(mrOk);
}

void TConfigAutomationForm::HelpButtonClick() { plat::Help().ShowContext(sw::help::kModulation); }
