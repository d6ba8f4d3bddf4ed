/*
 * Shows and edits a path of spline points and its placement in a square view. The form keeps its
 * own path object for drawing only, while the processor receives the points as text and the
 * placement as separate properties. An edit of the points updates the drawing and then the
 * processor; a drag in the view writes the properties first and then reads them back into the
 * drawing. AfterRefresh goes the other way and puts the shown path back if the processor's text
 * cannot be used.
 */
#include "modules/spatialiser/SSpatFrm.h"

#include <cmath>

#include "controls/KWDWSlider.h"
#include "controls/KWTrigSplineEdit.h"
#include "core/patch/SWContraption.h"
#include "core/signal/MGTrigSplinePath.h"
#include "modules/common/EditorParts.h"
#include "modules/spatialiser/SWSSpat.h"
#include "platform/forms/PaintBox.h"
#include "platform/seams/messages.h"

namespace {

constexpr float kFullTurn = 6.2831852f;

}  // namespace

TSSpatForm::TSSpatForm(TComponent* owner, SWContraption* contraption)
    : TContraptionForm(owner, contraption),
      processor_(static_cast<SWSSpat*>(contraption->GetProcessor())),
      path_(std::make_unique<MGTrigSplinePath>(SWSSpat::kPathResolution)) {
    using editorparts::AddSlider;
    SetName("SSpatForm");
    SetClientWidth(552);
    SetClientHeight(193);

    Label1 = editorparts::AddLabel(*this, "Label1", "Path:", 5, 21);
    Panel1 = editorparts::AddSunkenPanel(*this, "Panel1", 5, 35, 153, 153);
    KWTrigSplineEdit1 = editorparts::Add<KWTrigSplineEdit>(*this, Panel1, "KWTrigSplineEdit1", 1, 1, 151, 151);
    KWTrigSplineEdit1->SetAlign(alClient);
    // Set before OnChange is attached, so that the default path cannot overwrite the one the
    // processor holds.
    KWTrigSplineEdit1->SetCommaText(SWSSpat::kDefaultPath);
    KWTrigSplineEdit1->OnChange = [this](TObject*) { KWTrigSplineEdit1Change(); };

    Label2 = editorparts::AddLabel(*this, "Label2", "Trajectory:", 164, 21);
    Panel2 = editorparts::AddSunkenPanel(*this, "Panel2", 164, 35, 153, 153);
    Panel2->SetColor(clBlack);
    PaintBox1 = editorparts::Add<TPaintBox>(*this, Panel2, "PaintBox1", 1, 1, 151, 151);
    PaintBox1->SetAlign(alClient);
    PaintBox1->SetColor(clBlack);
    PaintBox1->SetParentFont(false);
    PaintBox1->Font().SetName("Fixedsys");
    PaintBox1->Font().SetHeight(-11);
    PaintBox1->OnPaint = [this](TObject*) { DrawView(PaintBox1->Canvas(), PaintBox1->Width(), PaintBox1->Height()); };
    PaintBox1->OnMouseDown = [this](TObject*, TMouseButton, TShiftState shift, int x, int y) {
        PaintBox1MouseDown(shift, x, y);
    };
    PaintBox1->OnMouseMove = [this](TObject*, TShiftState, int x, int y) { PaintBox1MouseMove(x, y); };
    PaintBox1->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int, int) { mode_ = 0; };

    Label9 = editorparts::AddLabel(*this, "Label9", "Velocity:", 324, 37);
    RateSlider = AddSlider(*this, "RateSlider", Bounds(407, 30, 140, 30), -3.0, 3.0);
    RateSlider->SetFrequency(3.0);
    RateSlider->SetTickStyle(tsAuto);
    RateSlider->SetEndTicks(false);
    Label3 = editorparts::AddLabel(*this, "Label3", "Scale:", 324, 63);
    ScaleSlider = AddSlider(*this, "ScaleSlider", Bounds(407, 61, 140, 20), 1.0, 20.0);
    Label5 = editorparts::AddLabel(*this, "Label5", "Doppler Amount:", 324, 89);
    DopplerSlider = AddSlider(*this, "DopplerSlider", Bounds(407, 87, 140, 20), 0.0, 2.0);
    Label6 = editorparts::AddLabel(*this, "Label6", "Amp Amount:", 324, 115);
    AmpSlider = AddSlider(*this, "AmpSlider", Bounds(407, 113, 140, 20), 0.0, 1.0);
    Label7 = editorparts::AddLabel(*this, "Label7", "Separation:", 324, 141);
    SeparationSlider = AddSlider(*this, "SeparationSlider", Bounds(407, 139, 140, 20), 1.0, 10.0);
    Label8 = editorparts::AddLabel(*this, "Label8", "Reverb Scaling:", 324, 167);
    ReverbSlider = AddSlider(*this, "ReverbSlider", Bounds(407, 165, 140, 20), 0.5, 2.0);

    // The sliders are tied to the processor's properties by name, so they have no handlers here.
    BindSlider(RateSlider, "TrajectoryRate", 0);
    BindSlider(ScaleSlider, "SpaceScale", 0);
    BindSlider(DopplerSlider, "DopplerAmount", 0);
    BindSlider(AmpSlider, "AmplitudeAmount", 0);
    BindSlider(SeparationSlider, "SpeakerSeparation", 0);
    BindSlider(ReverbSlider, "ReverbAmount", 0);
}

// Defined here because unique_ptr needs the complete path type to delete it.
TSSpatForm::~TSSpatForm() = default;

void TSSpatForm::SetPathText(const std::string& text) {
    // The text is replaced under the signal lock, so that no block runs during the change.
    editorparts::UnderSignalLock(*processor_, [&] { processor_->pathSegments.SetValue(text); });
}

void TSSpatForm::AfterRefresh() {
    std::string text = processor_->pathSegments.GetValue();
    // Two checks: the form of the text first, then the edit control, which may still throw on
    // points it cannot take. Either failure leads to the same refusal below.
    bool taken = MGTrigSplinePath::IsPointText(text);
    if (taken) {
        try {
            KWTrigSplineEdit1->SetCommaText(text);
        } catch (const std::exception&) {
            taken = false;
        }
    }
    if (!taken) {
        // The editor keeps the path it shows, and so does the processor.
        plat::Messages().Show("Sablewire", SWSSpat::RefusedPathMessage(text), plat::MsgButtons::Ok,
                              plat::MsgIcon::Warning);
        SetPathText(KWTrigSplineEdit1->CommaText());
    }
    // Taken from the control and not from text, so that after a refusal the drawing has the path
    // that is shown. Placement follows from the processor, and only then is the view repainted.
    path_->SetPoints(KWTrigSplineEdit1->CommaText());
    PlacePath();
    Redraw();
    KWTrigSplineEdit1->Invalidate();
}

void TSSpatForm::PlacePath() {
    path_->SetCenter(static_cast<float>(processor_->pathOriginX.GetValue()),
                     static_cast<float>(processor_->pathOriginY.GetValue()));
    path_->SetRotation(processor_->pathRotation.GetValue());
    path_->SetScale(processor_->pathScale.GetValue());
}

void TSSpatForm::Redraw() { PaintBox1->Invalidate(); }

void TSSpatForm::KWTrigSplineEdit1Change() {
    const std::string text = KWTrigSplineEdit1->CommaText();
    path_->SetPoints(text);
    Redraw();
    SetPathText(text);
    ClearCurrentPreset();
}

void TSSpatForm::PaintBox1MouseDown(TShiftState shift, int x, int y) {
    lastX_ = x;
    lastY_ = y;
    // 1 moves the path, 2 turns it and 3 scales it; 0 means no drag. Ctrl wins when Shift is held
    // as well.
    mode_ = shift.Contains(ssCtrl) ? 2 : shift.Contains(ssShift) ? 3 : 1;
}

// The view's drags set the properties without touching the current preset.
void TSSpatForm::PaintBox1MouseMove(int x, int y) {
    if (mode_ == 0) return;
    // The keys are asked for again at each move, so a drag can change its kind midway. Each step
    // counts from the last mouse position, so such a change makes no jump.
    const TShiftState keys = plat::KeyShift();
    mode_ = keys.Contains(ssCtrl) ? 2 : keys.Contains(ssShift) ? 3 : 1;
    // The view spans -1 to 1, two units, across the box: 15 pixels of a width of 151 are about
    // 0.2. The vertical factor is negative because pixels count downwards and the view upwards.
    float dx = static_cast<float>(x - lastX_) * 2.0f / static_cast<float>(PaintBox1->Width());
    float dy = static_cast<float>(y - lastY_) * -2.0f / static_cast<float>(PaintBox1->Height());
    if (mode_ == 1) {
        const float cx = static_cast<float>(processor_->pathOriginX.GetValue());
        const float cy = static_cast<float>(processor_->pathOriginY.GetValue());
        // The step is shortened to end on the edge: from 0.9 a step of 0.3 becomes 0.1. This keeps
        // the path's centre inside the view, where it can be seen, though parts of the path may
        // lie outside.
        if (cx + dx > 1.0f) dx = 1.0f - cx;
        if (cx + dx < -1.0f) dx = -1.0f - cx;
        if (cy + dy > 1.0f) dy = 1.0f - cy;
        if (cy + dy < -1.0f) dy = -1.0f - cy;
        processor_->pathOriginX.SetValue(cx + dx);
        processor_->pathOriginY.SetValue(cy + dy);
    } else if (mode_ == 2) {
        // Within one turn either way, however far the drag (or the document) went.
        const float rotation =
            std::fmod(dy * 6.283f + static_cast<float>(processor_->pathRotation.GetValue()), kFullTurn);
        // Dragging half the box's height is one full turn. From 5.0 a step of 0.5 adds about 3.14,
        // and 8.14 wraps to about 1.86. fmod keeps the sign, so turning backwards gives negative
        // angles.
        processor_->pathRotation.SetValue(rotation);
    } else {
        float scale = dy + static_cast<float>(processor_->pathScale.GetValue());
        // The lower limit keeps the path from shrinking to a point or turning over with a negative
        // scale.
        if (scale < 0.1f) scale = 0.1f;
        if (scale > 5.0f) scale = 5.0f;
        processor_->pathScale.SetValue(scale);
    }
    PlacePath();
    Redraw();
    // Moved on even when a limit swallowed the step, so that the path answers at once when the
    // mouse turns back.
    lastX_ = x;
    lastY_ = y;
}

void TSSpatForm::DrawView(TCanvas& c, int w, int h) {
    // Turns view units into pixels, with y upwards. At a width of 151 the half is 75 in whole
    // numbers, so x = 0 is aimed at 75 and x = 1 at 150.
    auto pixel = [w, h](float x, float y) {
        return TPoint{editorparts::CanvasPixel(w / 2 + w / 2 * x, w), editorparts::CanvasPixel(h / 2 - h / 2 * y, h)};
    };
    auto at = [&](double position) {
        const MGTrigSplinePath::Point p = path_->Evaluate(position);
        return pixel(p.x, p.y);
    };
    c.Brush().SetColor(clBlack);
    c.FillRect({0, 0, w, h});
    c.Pen().SetColor(clTeal);
    c.Pen().SetWidth(1);
    const double period = path_->GetPeriod();
    TPoint p = at(0.0);
    c.MoveTo(p.x, p.y);
    // The path is drawn as 200 short lines; k = 200 times 0.005 is one whole period.
    for (int k = 0; k <= 200; ++k) {
        p = at(k * period * 0.005);
        c.LineTo(p.x, p.y);
    }
    // Closes the outline at its start, and leaves p there for the red mark that follows.
    p = at(0.0);
    c.LineTo(p.x, p.y);

    c.Brush().SetColor(clRed);
    // FillRect leaves out the right and bottom edges, so this is three by three pixels around the
    // start.
    c.FillRect({p.x - 1, p.y - 1, p.x + 2, p.y + 2});

    const TPoint centre = pixel(static_cast<float>(processor_->pathOriginX.GetValue()),
                                static_cast<float>(processor_->pathOriginY.GetValue()));
    c.Pen().SetColor(clBlue);
    c.MoveTo(centre.x - 3, centre.y);
    // LineTo does not draw its end point, so +4 matches the -3 on the other side.
    c.LineTo(centre.x + 4, centre.y);
    c.MoveTo(centre.x, centre.y - 3);
    c.LineTo(centre.x, centre.y + 4);

    c.Font().Assign(PaintBox1->Font());
    c.Font().SetColor(clBlue);
    // Without a clear brush the letters would paint a box over the path. The solid style is put
    // back afterwards for later fills.
    c.Brush().SetStyle(bsClear);
    c.TextOut(4, h - 18, "L");
    c.TextOut(w - 11, h - 18, "R");
    c.Brush().SetStyle(bsSolid);
}
