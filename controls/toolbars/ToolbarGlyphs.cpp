/*
 * Builds each picture from a few boxes, polygons, lines and arcs on a 16 x 16 bitmap.
 * DrawToolGlyph lays the ground, then one case paints from back to front, later shapes covering
 * earlier ones. The helpers set the canvas's pen and brush colours and leave them set, so a case
 * that calls the canvas directly chooses its own colours first. The pen is one pixel wide except
 * around the thick arcs, which set it to two and put it back.
 */
#include "controls/toolbars/ToolbarGlyphs.h"

namespace {
// Two nested fills give a one-pixel border without the pen: {1, 3, 7, 6} is filled in the line
// colour, then {2, 4, 6, 5} inside it in the fill colour.
void Box(TCanvas& c, TRect r, TColor fill, TColor line = clBlack) {
    c.Brush().SetColor(line);
    c.FillRect(r);
    c.Brush().SetColor(fill);
    c.FillRect(r.Inflated(-1, -1));
}

void Fill(TCanvas& c, TRect r, TColor color) {
    c.Brush().SetColor(color);
    c.FillRect(r);
}

void Shape(TCanvas& c, std::initializer_list<TPoint> pts, TColor fill, TColor line = clBlack) {
    c.Pen().SetColor(line);
    c.Brush().SetColor(fill);
    c.Polygon(std::span<const TPoint>(pts.begin(), pts.size()));
}

void Line(TCanvas& c, int x0, int y0, int x1, int y1, TColor color = clBlack) {
    c.Pen().SetColor(color);
    c.MoveTo(x0, y0);
    c.LineTo(x1, y1);
    // LineTo stops short of its end point, as in GDI, so the last pixel is set separately.
    c.SetPixel(x1, y1, color);
}

void Page(TCanvas& c, int l, int t, int r, int b) {
    Box(c, {l, t, r, b}, clWhite);
    // Grey text lines on every second row, clear of the border. Page(c, 3, 1, 13, 15) draws them
    // on rows 4, 6, 8, 10 and 12, from x 5 to 9.
    for (int y = t + 3; y < b - 2; y += 2) Line(c, l + 2, y, r - 4, y, clGray);
}

// A curved arrow over the top, pointing left (or right when mirrored).
void TurnArrow(TCanvas& c, bool right) {
    // Mirrors a pixel column within the 16 columns: 1 becomes 14 and 6 becomes 9.
    auto X = [right](int x) { return right ? 15 - x : x; };
    c.Pen().SetColor(clNavy);
    c.Pen().SetWidth(2);
    // The box is mirrored by its edges, which takes 16 - x instead of 15 - x: left 2 and right 15
    // become right 14 and left 1.
    c.Arc(right ? Rect(1, 3, 14, 16) : Rect(2, 3, 15, 16), right ? 0 : 0, 180);
    // Back to one pixel before the arrowhead, whose outline would otherwise come out thick.
    c.Pen().SetWidth(1);
    Shape(c, {{X(1), 9}, {X(6), 9}, {X(3), 12}}, clNavy, clNavy);
}
}  // namespace

void DrawToolGlyph(ToolGlyph glyph, TBitmap& out) {
    out.SetSize(kToolGlyphSize, kToolGlyphSize);
    TCanvas& c = out.Canvas();
    // What a case leaves unpainted keeps the ground colour and so shows as transparent on a
    // button. The pictures' coordinates are fixed for 16 pixels, so another kToolGlyphSize would
    // not scale them.
    Fill(c, {0, 0, 16, 16}, kToolGlyphGround);
    c.Pen().SetWidth(1);
    switch (glyph) {
        case ToolGlyph::New:
            Page(c, 3, 1, 13, 15);
            Shape(c, {{9, 1}, {12, 1}, {12, 4}}, clSilver);
            break;
        case ToolGlyph::Open:
            Box(c, {1, 3, 7, 6}, clYellow);
            Box(c, {1, 5, 14, 14}, clYellow);
            // The slanted front flap goes last, over the tab and the back.
            Shape(c, {{3, 8}, {15, 8}, {13, 13}, {1, 13}}, RGB(255, 220, 96));
            break;
        case ToolGlyph::Save:
            Box(c, {1, 1, 15, 15}, clNavy);
            Fill(c, {4, 2, 12, 8}, clWhite);
            Line(c, 5, 4, 10, 4, clGray);
            Line(c, 5, 6, 10, 6, clGray);
            Fill(c, {5, 10, 11, 14}, clSilver);
            Fill(c, {8, 11, 10, 14}, clNavy);
            break;
        case ToolGlyph::Cut:
            Line(c, 4, 1, 9, 10);
            Line(c, 11, 1, 6, 10);
            c.Pen().SetColor(clNavy);
            // With a clear brush the two handles are rings, and the blades drawn before them stay
            // visible inside.
            c.Brush().SetStyle(bsClear);
            c.Ellipse({2, 9, 7, 14});
            c.Ellipse({8, 9, 13, 14});
            break;
        case ToolGlyph::Copy:
            Page(c, 1, 1, 9, 11);
            // Drawn second, so that this page lies in front of the first.
            Page(c, 6, 5, 14, 15);
            break;
        case ToolGlyph::Paste:
            Box(c, {1, 2, 12, 15}, RGB(160, 112, 48));
            Box(c, {4, 1, 9, 4}, clSilver);
            Page(c, 6, 6, 15, 15);
            break;
        case ToolGlyph::Undo: TurnArrow(c, false); break;
        case ToolGlyph::Redo: TurnArrow(c, true); break;
        case ToolGlyph::PlayFromStart:
            Fill(c, {2, 3, 4, 13}, clBlack);
            Shape(c, {{6, 3}, {13, 8}, {6, 13}}, clGreen);
            break;
        case ToolGlyph::Play: Shape(c, {{4, 2}, {13, 8}, {4, 14}}, clGreen); break;
        case ToolGlyph::Stop: Box(c, {3, 3, 13, 13}, clNavy); break;
        case ToolGlyph::Record:
            c.Pen().SetColor(clMaroon);
            c.Brush().SetColor(clRed);
            c.Ellipse({3, 3, 14, 14});
            break;
        case ToolGlyph::GoToStart:
            Fill(c, {2, 3, 4, 13}, clBlack);
            Shape(c, {{9, 3}, {4, 8}, {9, 13}}, clNavy);
            Shape(c, {{14, 3}, {9, 8}, {14, 13}}, clNavy);
            break;
        case ToolGlyph::GoToEnd:
            Fill(c, {12, 3, 14, 13}, clBlack);
            Shape(c, {{2, 3}, {7, 8}, {2, 13}}, clNavy);
            Shape(c, {{7, 3}, {12, 8}, {7, 13}}, clNavy);
            break;
        case ToolGlyph::Loop:
            c.Pen().SetColor(clTeal);
            c.Pen().SetWidth(2);
            c.Arc({2, 3, 14, 14}, 20, 300);
            c.Pen().SetWidth(1);
            Shape(c, {{10, 1}, {14, 5}, {9, 6}}, clTeal, clTeal);
            break;
        case ToolGlyph::EnableAudio:
            Box(c, {2, 6, 6, 11}, clSilver);
            Shape(c, {{5, 6}, {10, 2}, {10, 14}, {5, 11}}, clSilver);
            c.Pen().SetColor(clBlack);
            c.Arc({8, 4, 14, 13}, -60, 120);
            break;
        case ToolGlyph::EnableMidi:
            c.Pen().SetColor(clBlack);
            c.Brush().SetColor(clSilver);
            c.Ellipse({1, 1, 15, 15});
            // Five pin holes, each given by its top-left corner: {7, 4} covers columns 7 and 8 on
            // rows 4 and 5.
            for (TPoint p : {TPoint{4, 8}, TPoint{11, 8}, TPoint{5, 5}, TPoint{10, 5}, TPoint{7, 4}})
                Fill(c, Bounds(p.x, p.y, 2, 2), clBlack);
            Fill(c, {7, 12, 9, 14}, clBlack);
            break;
        case ToolGlyph::Tempo:
            Shape(c, {{5, 1}, {10, 1}, {14, 14}, {1, 14}}, RGB(176, 120, 64));
            Line(c, 7, 12, 11, 3, clWhite);
            // The weight covers the lower end of the pendulum line, so it must follow it.
            Fill(c, {6, 11, 9, 13}, clSilver);
            break;
    }
    // The ground's colour stays at the bottom-left corner.
    c.SetPixel(0, kToolGlyphSize - 1, kToolGlyphGround);
}
