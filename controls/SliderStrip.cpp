/*
 * Draws the pieces of a slider from filled rectangles and one-pixel lines. A strip is painted
 * beforehand with the track and one thumb in it; afterwards the thumb is placed just by choosing
 * which slice of the strip to copy, so track and thumb arrive in a single copy. The strip's long
 * edges use the same colours in the same columns or rows as the frame drawn on the control, so the
 * slices join it without a seam. Within each routine later fills lie over earlier ones, so their
 * order matters.
 */
#include "controls/SliderStrip.h"

namespace kw {
namespace {
void Fill(TCanvas& c, const TRect& r, TColor col) {
    c.Brush().SetColor(col);
    c.FillRect(r);
}
void Line(TCanvas& c, int x0, int y0, int x1, int y1, TColor col) {
    c.Pen().SetColor(col);
    c.MoveTo(x0, y0);
    c.LineTo(x1, y1);
}
}  // namespace

void PaintTrackFrame(TCanvas& c, const TRect& t) {
    if (t.IsEmpty()) return;
    TRect r = t;
    plat::Frame3D(c, r, clBtnShadow, clBtnHighlight, 1);
    // Frame3D leaves r shrunk by its one-pixel frame, so these dark lines fall just inside it. The
    // face below starts one pixel further in at the top and left to leave them visible.
    Fill(c, {r.Left, r.Top, r.Right, r.Top + 1}, cl3DDkShadow);
    Fill(c, {r.Left, r.Top, r.Left + 1, r.Bottom}, cl3DDkShadow);
    Fill(c, {r.Left + 1, r.Top + 1, r.Right, r.Bottom}, clBtnFace);
}

void PaintStrip(TBitmap& strip, bool vertical, int start, int length, bool pressed) {
    TCanvas& c = strip.Canvas();
    int w = strip.Width(), h = strip.Height();
    Fill(c, {0, 0, w, h}, clBtnFace);
    // The thumb as a rectangle in strip pixels.
    TRect th = vertical ? TRect{0, start, w, start + length} : TRect{start, 0, start + length, h};
    if (vertical) {
        Fill(c, {0, 0, 1, h}, clBtnShadow);
        Fill(c, {1, 0, 2, h}, cl3DDkShadow);
        Fill(c, {w - 1, 0, w, h}, clBtnHighlight);
    } else {
        Fill(c, {0, 0, w, 1}, clBtnShadow);
        Fill(c, {0, 1, w, 2}, cl3DDkShadow);
        Fill(c, {0, h - 1, w, h}, clBtnHighlight);
    }
    // The face wipes out the channel edges under the thumb. Dark shadow follows highlight and so
    // takes the two corners they share. For a vertical strip 20 wide with start 10 and length 9,
    // highlight is row 10 and column 0, dark shadow row 18 and column 19, shadow row 17 and column
    // 18; pressed fills rows 12..16, columns 2..17.
    Fill(c, th, clBtnFace);
    Fill(c, {th.Left, th.Top, th.Right, th.Top + 1}, clBtnHighlight);
    Fill(c, {th.Left, th.Top, th.Left + 1, th.Bottom}, clBtnHighlight);
    Fill(c, {th.Left, th.Bottom - 1, th.Right, th.Bottom}, cl3DDkShadow);
    Fill(c, {th.Right - 1, th.Top, th.Right, th.Bottom}, cl3DDkShadow);
    Fill(c, {th.Left + 1, th.Bottom - 2, th.Right - 1, th.Bottom - 1}, clBtnShadow);
    Fill(c, {th.Right - 2, th.Top + 1, th.Right - 1, th.Bottom - 1}, clBtnShadow);
    if (pressed) Fill(c, th.Inflated(-2, -2), clBtnHighlight);
}

// Source and destination have the same size, so nothing is scaled. With src 30, dst 0 and count
// 50, a thumb at strip row 40 shows at control row 10. A count of zero or less copies nothing, as
// does an empty strip.
void CopyStripSlice(TCanvas& c, TBitmap& strip, bool vertical, int across0, int dst, int src, int count) {
    if (count <= 0 || strip.Empty()) return;
    if (vertical) {
        int w = strip.Width();
        c.CopyRect({across0, dst, across0 + w, dst + count}, strip, {0, src, w, src + count});
    } else {
        int h = strip.Height();
        c.CopyRect({dst, across0, dst + count, across0 + h}, strip, {src, 0, src + count, h});
    }
}

void PaintTick(TCanvas& c, bool vertical, int at, int width, int height, bool end) {
    for (int i = 0; i < 2; ++i) {
        TColor col = i == 0 ? clBtnShadow : clBtnHighlight;
        int a = at + i;
        if (vertical) {
            // LineTo leaves out its end point, so a normal tick covers pixels 1..3 and an end tick
            // 0..3, mirrored at the far side. Pixel 4 of the margin stays free next to the track.
            Line(c, end ? 0 : 1, a, 4, a, col);
            Line(c, end ? width - 1 : width - 2, a, width - 5, a, col);
        } else {
            Line(c, a, end ? 0 : 1, a, 4, col);
            Line(c, a, end ? height - 1 : height - 2, a, height - 5, col);
        }
    }
}

}  // namespace kw
