/*
 * Shows a VST plug-in in one of two ways, chosen once in the constructor: the plug-in's own window
 * embedded in Panel1, or a grid of parameters with a slider for the selected row. FormShow opens
 * the embedded window and starts the idle timer, and CloseEditor undoes this in reverse dependency
 * order. In grid mode, property changes arrive through the bindings, go to the plug-in and come
 * back as display text; in embedded mode, AfterRefresh does the sending.
 */
#include "modules/vst/VSTContraptionFrm.h"

#include <algorithm>

#include "controls/KWDWSlider.h"
#include "core/patch/SWContraption.h"
#include "modules/common/EditorParts.h"
#include "modules/vst/VSTContraptionMaker.h"
#include "modules/vst/VSTSignalProcessor.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/ForeignWindowHost.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Labels.h"
#include "platform/forms/StringGrid.h"

namespace {

constexpr int kHeaderHeight = 17;
// -1: follow the display; 0 or 1: forced by a test.
int g_embedding = -1;

}  // namespace

bool TVSTContraptionForm::EmbeddingAvailable() {
    if (g_embedding >= 0) return g_embedding == 1;
    return TApplication::EmbedsForeignWindows();
}

// The previous setting is kept, so nested scopes each restore what they found.
TVSTContraptionForm::ScopedEmbedding::ScopedEmbedding(bool available) : previous_(g_embedding) {
    g_embedding = available ? 1 : 0;
}

TVSTContraptionForm::ScopedEmbedding::~ScopedEmbedding() { g_embedding = previous_; }

TVSTContraptionForm::TVSTContraptionForm(TComponent* owner, SWContraption* contraption)
    : TContraptionForm(owner, contraption),
      processor_(static_cast<VSTSignalProcessor*>(contraption->GetProcessor())) {
    SetName("VSTContraptionForm");
    SetCaption("VST Shell");
    SetClientWidth(226);
    SetClientHeight(208);
    OnShow = [this](TObject*) { FormShow(); };
    // Fixed for the form's life, so a ScopedEmbedding has an effect only if it exists while the
    // form is constructed.
    pluginEditor_ = processor_->HasPluginEditor() && EmbeddingAvailable();

    Panel1 = new TPanel(this);
    Panel1->SetName("Panel1");
    Panel1->SetParent(this);
    Panel1->SetBevelOuter(bvNone);
    Panel1->SetAlign(alClient);

    NameLabel = editorparts::AddFixedLabel(*this, Panel1, "NameLabel", "Name", 4, 2, 56, taCenter, 15);
    ValueLabel = editorparts::AddFixedLabel(*this, Panel1, "ValueLabel", "Value", 60, 2, 56, taCenter, 15);
    LabelLabel = editorparts::AddFixedLabel(*this, Panel1, "LabelLabel", "Label", 122, 2, 56, taCenter, 15);

    ParametersGrid = editorparts::Add<TStringGrid>(*this, Panel1, "ParametersGrid", 0, 18, 201, 170);
    ParametersGrid->SetColCount(3);
    ParametersGrid->SetColWidths(0, 55);
    ParametersGrid->SetColWidths(1, 55);
    ParametersGrid->SetColWidths(2, 68);
    ParametersGrid->SetDefaultRowHeight(15);
    ParametersGrid->SetRowSelect(true);
    ParametersGrid->SetThumbTracking(true);
    ParametersGrid->OnSelectCell = [this](TObject*, int col, int row, bool& can) {
        ParametersGridSelectCell(col, row, can);
    };
    ParametersGrid->OnMouseDown = [this](TObject*, TMouseButton b, TShiftState, int x, int y) {
        ParametersGridMouseDown(b, x, y);
    };

    ValueSlider = editorparts::AddSlider(*this, Panel1, "ValueSlider", Bounds(201, 18, 25, 137), 0.0, 1.0, soVertical);
    ValueSlider->OnChange = [this](TObject*, double v) { ValueSliderChange(v); };

    IdleTimer = editorparts::AddTimer(*this, "IdleTimer", 50);
    IdleTimer->OnTimer = [this](TObject*) {
        if (editorOpen_) processor_->DispatchUnlocked(effEditIdle);
    };

    const int count = processor_->GetParameterCount();
    if (pluginEditor_) {
        for (TControl* c : {static_cast<TControl*>(NameLabel), static_cast<TControl*>(ValueLabel),
                            static_cast<TControl*>(LabelLabel), static_cast<TControl*>(ParametersGrid),
                            static_cast<TControl*>(ValueSlider)})
            c->Hide();
    } else {
        // The rows exist before the first refresh, which shows every parameter.
        ParametersGrid->SetRowCount(std::max(1, count));
        for (int i = 0; i < count; ++i) {
            ParametersGrid->SetCells(0, i, processor_->ParameterText(effGetParamName, i, 8));
            ParametersGrid->SetCells(2, i, processor_->ParameterText(effGetParamLabel, i, 8));
            // Row, parameter index and property index are one and the same number throughout this
            // form. Names and labels are filled in once here; the middle column follows each
            // change.
            BindNotifyEventAt([this](int index) { ParameterChanged(index); }, i, 0);
        }
        ValueSlider->SetEnabled(count > 0);
    }
    processor_->SetEditor(this);
}

TVSTContraptionForm::~TVSTContraptionForm() {
    // Before the panel that holds the plug-in's window goes.
    CloseEditor();
}

void TVSTContraptionForm::FormShow() {
    if (formShown_ || closed_) return;  // a pane shown again shows the form again
    formShown_ = true;
    if (pluginEditor_) {
        VstEditorRect* rect = nullptr;
        // The size is asked for before opening; if the answer is missing or empty, it is asked for
        // again once the editor is open. If that fails too, the form keeps its size.
        processor_->DispatchUnlocked(effEditGetRect, 0, 0, &rect);
        auto empty = [&] { return !rect || rect->right <= rect->left || rect->bottom <= rect->top; };
        const bool wasEmpty = empty();
        if (auto* maker = dynamic_cast<VSTContraptionMaker*>(&GetContraption()->GetMaker())) maker->KeepLibraryLoaded();
        // The host window must exist first, since effEditOpen is given its id as the parent.
        editorHost_ = std::make_unique<plat::ForeignWindowHost>(*Panel1);
        processor_->DispatchUnlocked(effEditOpen, 0, 0, reinterpret_cast<void*>(editorHost_->WindowId()));
        editorOpen_ = true;
        if (wasEmpty) {
            rect = nullptr;
            processor_->DispatchUnlocked(effEditGetRect, 0, 0, &rect);
        }
        if (!empty()) {
            SetClientWidth(rect->right - rect->left);
            // A plug-in rectangle of 400 x 300 makes a client area of 400 x 317.
            SetClientHeight(kHeaderHeight + rect->bottom - rect->top);
        }
        IdleTimer->SetEnabled(true);
    } else if (processor_->GetParameterCount() > 0) {
        ValueSlider->SetValue(processor_->PluginValue(0));
    }
}

// Reached from both DoClose and the destructor; closed_ turns the second call into a no-op and
// also keeps FormShow from opening the editor again. The plug-in closes its editor before the
// window that hosts it is destroyed.
void TVSTContraptionForm::CloseEditor() {
    if (closed_) return;
    closed_ = true;
    IdleTimer->SetEnabled(false);
    // Another form may have registered itself in the meantime, and its entry must stay.
    if (processor_->GetEditor() == this) processor_->SetEditor(nullptr);
    if (editorOpen_) {
        // Cleared before the dispatch, so that an idle tick during the close sends nothing to the
        // plug-in.
        editorOpen_ = false;
        processor_->DispatchUnlocked(effEditClose);
    }
    editorHost_.reset();
}

void TVSTContraptionForm::DoClose(TCloseAction& action) {
    CloseEditor();
    TContraptionForm::DoClose(action);
}

void TVSTContraptionForm::AfterRefresh() {
    if (!pluginEditor_) return;
    // With the plug-in's own window no parameter is bound to ParameterChanged, so refreshed values
    // would not reach the plug-in without this loop.
    for (int i = 0; i < processor_->GetParameterCount(); ++i) processor_->SendIfChanged(i);
}

void TVSTContraptionForm::ParameterAutomated() {
    ClearCurrentPreset();
    // Only the grid needs refreshing here; an embedded editor is drawn by the plug-in itself.
    if (!pluginEditor_) UpdateAllControls(true);
}

void TVSTContraptionForm::ShowDisplayText(int index) {
    ParametersGrid->SetCells(1, index, processor_->ParameterText(effGetParamDisplay, index, 9));
}

void TVSTContraptionForm::ParameterChanged(int index) {
    // The value goes out first, because the display text is then asked from the plug-in and has to
    // describe the new value.
    processor_->SendIfChanged(index);
    ShowDisplayText(index);
    // The slider belongs to the selected row, so changes to other rows leave it alone.
    if (index == ParametersGrid->Row()) ValueSlider->SetValue(processor_->GetParameter(index)->GetValue());
}

void TVSTContraptionForm::ParametersGridSelectCell(int, int row, bool&) {
    if (MGDoubleProperty* p = processor_->GetParameter(row)) ValueSlider->SetValue(p->GetValue());
}

void TVSTContraptionForm::ValueSliderChange(double value) {
    const int row = ParametersGrid->Row();
    // A plug-in without parameters still has one empty row in the grid, which has no property
    // behind it.
    if (!processor_->GetParameter(row)) return;
    processor_->SetAndSend(row, value);
    ShowDisplayText(row);
    ClearCurrentPreset();
}

void TVSTContraptionForm::ParametersGridMouseDown(TMouseButton button, int x, int y) {
    if (button != mbRight) return;
    int col, row;
    ParametersGrid->MouseToCell(x, y, col, row);
    // Clicks outside the parameter rows, including one on that lone empty row, open no menu.
    if (row < 0 || row >= processor_->GetParameterCount()) return;
    const TPoint at = ParametersGrid->ClientToScreen({x, y});
    ShowPropertyPopupAt(at.x, at.y, row);
}
