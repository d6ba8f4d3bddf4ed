#include "app/Pictures.h"

#include <string_view>

#include "platform/forms/Graphics.h"

namespace sw {

// Made by the build from the files in app/pictures.
std::span<const std::uint8_t> PictureFile(std::string_view name);

void LoadSplashPicture(TBitmap& out) { out.LoadFromPng(PictureFile("Splash.png")); }

void LoadProgramIcon(TBitmap& out) { out.LoadFromPng(ProgramIconPng()); }

std::span<const std::uint8_t> ProgramIconPng() { return PictureFile("ProgramIcon.png"); }

namespace {
// The bitmap at the size, all in the ground colour.
TCanvas& Ground(TBitmap& out, int width, int height, TColor colour) {
    out.SetSize(width, height);
    TCanvas& c = out.Canvas();
    c.Brush().SetColor(colour);
    c.FillRect({0, 0, width, height});
    return c;
}
}  // namespace

void DrawPaneTile(TBitmap& out) {
    // A soft brick: light mortar lines round a barely darker face.
    TCanvas& c = Ground(out, 48, 16, RGB(250, 250, 250));
    c.Brush().SetColor(RGB(243, 243, 246));
    c.FillRect(Bounds(1, 1, 46, 14));
    c.Pen().SetColor(RGB(232, 232, 238));
    c.MoveTo(0, 15);
    c.LineTo(48, 15);
    c.MoveTo(47, 0);
    c.LineTo(47, 16);
}

namespace {
// Whole pixels only, so that no edge mixes with a mask colour.
void Socket(TCanvas& c, int x, int y, int d, TColor body, TColor pins) {
    c.Pen().SetStyle(psClear);
    c.Brush().SetColor(body);
    c.Ellipse({x, y, x + d + 1, y + d + 1});
    c.Brush().SetColor(pins);
    const int cx = x + d / 2, m = y + d / 2, r = d / 2 - 2;
    // Five pins on a half circle, the notch at the bottom.
    const int px[5] = {cx - r, cx - r + 1, cx, cx + r - 1, cx + r};
    const int py[5] = {m, m - r + 1, m - r, m - r + 1, m};
    for (int i = 0; i < 5; ++i) c.Rectangle(px[i], py[i], px[i] + 1, py[i] + 1);
    c.Rectangle(cx - 1, y + d - 2, cx + 2, y + d);
    c.Pen().SetStyle(psSolid);
}
}  // namespace

void DrawModulationSources(TBitmap& out) {
    TCanvas& c = Ground(out, 128, 16, RGB(255, 0, 0));
    const TColor ink = RGB(40, 40, 48), face = RGB(200, 200, 192), light = RGB(250, 250, 246);
    for (int k = 0; k < 8; ++k) {
        const int x = 16 * k;
        c.Pen().SetColor(ink);
        c.Brush().SetColor(face);
        if (k < 4) {
            // A contraption: a box with an inlet and an outlet.
            c.Rectangle(x + 1, 2, x + 12, 10);
            c.MoveTo(x + 0, 5);
            c.LineTo(x + 0, 7);
            c.MoveTo(x + 12, 5);
            c.LineTo(x + 12, 7);
        } else {
            // A parameter: a knob with its pointer.
            c.Ellipse({x + 1, 1, x + 11, 11});
            c.Pen().SetColor(light);
            c.MoveTo(x + 5, 5);
            c.LineTo(x + 9, 1);
        }
        const int s = k % 4;
        if (s & 1) Socket(c, x + 8, 7, 8, RGB(30, 60, 170), RGB(235, 235, 255));
        if (s & 2) {
            // Automation: an envelope line, rows 10 to 15.
            static const char* const kEnvelope[] = {".......#", "...#..#.", "..#.##..", "..#..#..", ".#......", ".#......"};
            for (int row = 0; row < 6; ++row)
                for (int col = 0; col < 8; ++col)
                    if (kEnvelope[row][col] == '#') c.SetPixel(x + col, 10 + row, RGB(0, 130, 40));
        }
    }
}

void DrawLearnGlyph(TBitmap& out) {
    TCanvas& c = Ground(out, 16, 16, RGB(128, 128, 0));
    c.Pen().SetColor(RGB(20, 20, 24));
    c.Brush().SetStyle(bsClear);
    c.Ellipse({1, 1, 15, 15});
    Socket(c, 2, 2, 12, RGB(60, 60, 68), RGB(240, 240, 240));
}

}  // namespace sw
