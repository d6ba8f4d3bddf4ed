/*
 * Paints the pictures of the transport buttons from simple canvas shapes. LoadTransportGlyph sizes
 * and clears the bitmap, then chooses the shapes by exact, case-sensitive name; the helpers'
 * coordinates all lie within its 15 by 13 pixels.
 */
#include "modules/soundio/TransportGlyphs.h"

#include "platform/forms/Graphics.h"

namespace {
constexpr int kWidth = 15;
constexpr int kHeight = 13;

void Triangle(TCanvas& c, TColor colour) {
    c.Pen().SetColor(clBlack);
    c.Brush().SetColor(colour);
    const TPoint play[] = {{4, 1}, {11, 6}, {4, 11}};
    c.Polygon(play);
}

void Block(TCanvas& c, const TRect& r, TColor colour) {
    c.Brush().SetColor(clBlack);
    c.FillRect(r);
    c.Brush().SetColor(colour);
    // A smaller fill over the black one leaves a frame one pixel wide. A pause bar {4, 2, 7, 11}
    // is three pixels wide, so one column of colour remains, from {5, 3, 6, 10}.
    c.FillRect({r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1});
}

void Dot(TCanvas& c, TColor colour) {
    c.Pen().SetColor(clBlack);
    c.Brush().SetColor(colour);
    c.Ellipse({3, 2, 12, 11});
}
}  // namespace

bool LoadTransportGlyph(TBitmap& glyph, std::string_view name) {
    glyph.SetSize(kWidth, kHeight);
    TCanvas& c = glyph.Canvas();
    c.Brush().SetColor(clBtnFace);
    c.FillRect({0, 0, kWidth, kHeight});
    const TColor green = RGB(0, 160, 0);
    const TColor red = RGB(220, 0, 0);
    if (name == "PLAY") {
        Triangle(c, green);
    } else if (name == "PAUSE") {
        Block(c, {4, 2, 7, 11}, green);
        Block(c, {8, 2, 11, 11}, green);
    } else if (name == "RECORD") {
        Dot(c, red);
    } else if (name == "STOP") {
        Block(c, {3, 2, 12, 11}, RGB(0, 0, 0));
    } else if (name == "REC_PAUSED") {
        // The record dot, dimmed, with a pause mark across it: armed, waiting.
        Dot(c, RGB(255, 160, 160));
        // Drawn after the dot, which would otherwise cover the bars.
        Block(c, {5, 4, 7, 9}, clBlack);
        Block(c, {8, 4, 10, 9}, clBlack);
    } else {
        return false;
    }
    return true;
}
