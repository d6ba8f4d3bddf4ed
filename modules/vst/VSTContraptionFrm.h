#pragma once
// The editor of every plug-in contraption ("VST Shell"). A plug-in with an
// editor of its own shows it inside the form where that can be done (an X11
// display); any other plug-in, and every plug-in where it cannot (the
// offscreen platform, Wayland without X11), gets a grid of its parameters
// (name, shown value, unit) with one slider for the selected parameter.
//
// Every write to the plug-in takes the signal-context lock (through the
// processor), so it never runs beside Process. The plug-in hears that its
// editor closes however the form goes: closed by the user, or destroyed with
// its contraption, the document or the program.
#include <memory>

#include "app/ContraptionForm.h"

class KWDWSlider;
class TLabel;
class TPanel;
class TStringGrid;
class TTimer;
class VSTSignalProcessor;
namespace plat {
class ForeignWindowHost;
}

class TVSTContraptionForm : public TContraptionForm {
public:
    TVSTContraptionForm(TComponent* owner, SWContraption* contraption);
    ~TVSTContraptionForm() override;

    TPanel* Panel1;
    TLabel* NameLabel;
    TLabel* ValueLabel;
    TLabel* LabelLabel;
    TStringGrid* ParametersGrid;
    KWDWSlider* ValueSlider;
    TTimer* IdleTimer;  // the plug-in editor's idle calls while it is open

    // The plug-in changed parameters itself: no preset is current any more,
    // and the grid shows the new values.
    void ParameterAutomated();
    // Whether the plug-in's own editor is shown (else the grid).
    bool ShowsPluginEditor() const { return pluginEditor_; }
    bool IsPluginEditorOpen() const { return editorOpen_; }

    // Whether plug-in editors can be embedded here: the display is X11.
    static bool EmbeddingAvailable();
    // Tests decide it either way while this lives.
    class ScopedEmbedding {
    public:
        explicit ScopedEmbedding(bool available);
        ~ScopedEmbedding();
        ScopedEmbedding(const ScopedEmbedding&) = delete;
        ScopedEmbedding& operator=(const ScopedEmbedding&) = delete;

    private:
        int previous_;
    };

protected:
    // With the plug-in's editor: sends what a refresh (a preset recall) changed.
    void AfterRefresh() override;
    void DoClose(TCloseAction& action) override;

private:
    void FormShow();
    void ParametersGridSelectCell(int col, int row, bool& canSelect);
    void ValueSliderChange(double value);
    void ParametersGridMouseDown(TMouseButton button, int x, int y);
    // The bound handler of every parameter (grid only).
    void ParameterChanged(int index);
    void ShowDisplayText(int index);
    // Tells the plug-in its editor closes and forgets this form; once.
    void CloseEditor();

    VSTSignalProcessor* processor_;
    // Panel1 while it holds the plug-in's window: the window's keys and the
    // presses in it reach the program.
    std::unique_ptr<plat::ForeignWindowHost> editorHost_;
    bool pluginEditor_ = false;
    bool editorOpen_ = false;
    bool formShown_ = false;
    bool closed_ = false;
};
