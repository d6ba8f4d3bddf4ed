#pragma once
// Colours, pens, brushes, fonts, the canvas and off-screen bitmaps, with the
// drawing conventions the controls are written against: a line leaves out its
// end point, a rectangle covers Left..Right-1 and Top..Bottom-1, text is placed
// by its top-left corner, and the system colours come from one fixed palette so
// that the same drawing gives the same pixels on every machine.
#include <QFont>
#include <QImage>
#include <QPainter>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "platform/forms/Geometry.h"

// ---- colours -------------------------------------------------------------
// An RGB colour is 0x00BBGGRR; a system colour has the top bit set and the
// palette index in the low byte.
using TColor = std::int32_t;

constexpr TColor RGB(int r, int g, int b) { return TColor((r & 255) | ((g & 255) << 8) | ((b & 255) << 16)); }
constexpr TColor SysColor(int index) { return TColor(std::uint32_t(0x80000000u) | std::uint32_t(index)); }

constexpr TColor clBlack = RGB(0, 0, 0);
constexpr TColor clMaroon = RGB(128, 0, 0);
constexpr TColor clGreen = RGB(0, 128, 0);
constexpr TColor clOlive = RGB(128, 128, 0);
constexpr TColor clNavy = RGB(0, 0, 128);
constexpr TColor clPurple = RGB(128, 0, 128);
constexpr TColor clTeal = RGB(0, 128, 128);
constexpr TColor clGray = RGB(128, 128, 128);
constexpr TColor clSilver = RGB(192, 192, 192);
constexpr TColor clRed = RGB(255, 0, 0);
constexpr TColor clLime = RGB(0, 255, 0);
constexpr TColor clYellow = RGB(255, 255, 0);
constexpr TColor clBlue = RGB(0, 0, 255);
constexpr TColor clFuchsia = RGB(255, 0, 255);
constexpr TColor clAqua = RGB(0, 255, 255);
constexpr TColor clWhite = RGB(255, 255, 255);
constexpr TColor clNone = TColor(0x1FFFFFFF);
constexpr TColor clDefault = TColor(0x20000000);

constexpr TColor clScrollBar = SysColor(0);
constexpr TColor clBackground = SysColor(1);
constexpr TColor clActiveCaption = SysColor(2);
constexpr TColor clInactiveCaption = SysColor(3);
constexpr TColor clMenu = SysColor(4);
constexpr TColor clWindow = SysColor(5);
constexpr TColor clWindowFrame = SysColor(6);
constexpr TColor clMenuText = SysColor(7);
constexpr TColor clWindowText = SysColor(8);
constexpr TColor clCaptionText = SysColor(9);
constexpr TColor clActiveBorder = SysColor(10);
constexpr TColor clInactiveBorder = SysColor(11);
constexpr TColor clAppWorkSpace = SysColor(12);
constexpr TColor clHighlight = SysColor(13);
constexpr TColor clHighlightText = SysColor(14);
constexpr TColor clBtnFace = SysColor(15);
constexpr TColor clBtnShadow = SysColor(16);
constexpr TColor clGrayText = SysColor(17);
constexpr TColor clBtnText = SysColor(18);
constexpr TColor clInactiveCaptionText = SysColor(19);
constexpr TColor clBtnHighlight = SysColor(20);
constexpr TColor cl3DDkShadow = SysColor(21);
constexpr TColor cl3DLight = SysColor(22);
constexpr TColor clInfoText = SysColor(23);
constexpr TColor clInfoBk = SysColor(24);
constexpr TColor clHotLight = SysColor(26);
constexpr TColor clGradientActiveCaption = SysColor(27);
constexpr TColor clGradientInactiveCaption = SysColor(28);

namespace plat {
// 0x00BBGGRR of any colour; system colours come from the fixed palette.
std::uint32_t ColorToRGB(TColor c);
QColor ToQColor(TColor c);
TColor FromQRgb(QRgb rgb);
// 0xRRGGBB, the form an image pixel has, for comparing pixels in tests.
std::uint32_t ColorToPixel(TColor c);
}  // namespace plat

// ---- pen, brush, font ----------------------------------------------------
enum TPenStyle { psSolid, psDash, psDot, psDashDot, psClear };
enum TPenMode { pmCopy, pmXor, pmNot, pmNotXor };
enum TBrushStyle { bsSolid, bsClear };
enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = unsigned;

class TGraphicsObject {
public:
    std::function<void(TGraphicsObject*)> OnChange;
    virtual ~TGraphicsObject() = default;

protected:
    void Changed() {
        if (OnChange) OnChange(this);
    }
};

class TPen : public TGraphicsObject {
public:
    TColor Color() const { return color_; }
    void SetColor(TColor c);
    int Width() const { return width_; }
    void SetWidth(int w);
    TPenStyle Style() const { return style_; }
    void SetStyle(TPenStyle s);
    TPenMode Mode() const { return mode_; }
    void SetMode(TPenMode m);
    void Assign(const TPen& o);

private:
    TColor color_ = clBlack;
    int width_ = 1;
    TPenStyle style_ = psSolid;
    TPenMode mode_ = pmCopy;
};

class TBrush : public TGraphicsObject {
public:
    TColor Color() const { return color_; }
    void SetColor(TColor c);  // also makes a clear brush solid again
    TBrushStyle Style() const { return style_; }
    void SetStyle(TBrushStyle s);
    void Assign(const TBrush& o);

private:
    TColor color_ = clWhite;
    TBrushStyle style_ = bsSolid;
};

// "MS Sans Serif" (and any face not on the machine) is drawn in the pinned
// face; a negative Height is a pixel size. "Marlett" is a symbol face whose
// few glyphs the canvas draws itself (DrawSymbolGlyph).
class TFont : public TGraphicsObject {
public:
    static constexpr const char* kDefaultName = "MS Sans Serif";
    static constexpr int kDefaultHeight = -11;

    const std::string& Name() const { return name_; }
    void SetName(const std::string& n);
    int Height() const { return height_; }
    void SetHeight(int h);
    int Size() const;  // points at 96 dots per inch
    void SetSize(int points);
    TFontStyles Style() const { return style_; }
    void SetStyle(TFontStyles s);
    TColor Color() const { return color_; }
    void SetColor(TColor c);
    void Assign(const TFont& o);
    bool IsSymbol() const;
    QFont ToQFont() const;

private:
    std::string name_ = kDefaultName;
    int height_ = kDefaultHeight;
    TFontStyles style_ = 0;
    TColor color_ = clWindowText;
};

// ---- canvas ---------------------------------------------------------------
class TBitmap;

// DrawText flags (the ones the windows use).
enum : unsigned {
    DT_LEFT = 0x0,
    DT_CENTER = 0x1,
    DT_RIGHT = 0x2,
    DT_VCENTER = 0x4,
    DT_BOTTOM = 0x8,
    DT_WORDBREAK = 0x10,
    DT_SINGLELINE = 0x20,
    DT_NOCLIP = 0x100,
    DT_CALCRECT = 0x400,
    DT_NOPREFIX = 0x800,
    DT_END_ELLIPSIS = 0x8000,
};

class TCanvas {
public:
    TCanvas();
    virtual ~TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TPen& Pen() { return pen_; }
    TBrush& Brush() { return brush_; }
    TFont& Font() { return font_; }

    // Whether drawing reaches a surface now (a bitmap, or a window while it paints).
    bool CanDraw();

    TPoint PenPos() const { return penPos_; }
    void MoveTo(int x, int y) { penPos_ = {x, y}; }
    // From the pen position to (x, y), leaving out (x, y); the pen moves there.
    void LineTo(int x, int y);
    void Polyline(std::span<const TPoint> pts);
    // Filled with the brush and outlined with the pen.
    void Polygon(std::span<const TPoint> pts);
    // Outlined with the pen, filled with the brush, covering l..r-1, t..b-1.
    void Rectangle(int l, int t, int r, int b);
    void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
    void FillRect(const TRect& r);             // the brush only
    void FrameRect(const TRect& r);            // 1 px in the brush colour
    void Ellipse(const TRect& box);
    // An arc of the ellipse in box, from startDeg over spanDeg, counter-clockwise
    // from three o'clock, in the pen.
    void Arc(const TRect& box, double startDeg, double spanDeg);
    // Text with its top-left corner at (x, y); a solid brush fills behind it.
    void TextOut(int x, int y, const std::string& text);
    int TextWidth(const std::string& text);
    int TextHeight(const std::string& text);
    TSize TextExtent(const std::string& text);
    // Text in a rectangle with DT_* flags; with DT_CALCRECT only measures
    // (rect takes the size needed) and draws nothing. Transparent background.
    int DrawText(const std::string& text, TRect& rect, unsigned flags);
    void Draw(int x, int y, TBitmap& bmp);
    void StretchDraw(const TRect& dst, TBitmap& bmp);
    void CopyRect(const TRect& dst, TBitmap& src, const TRect& srcRect);
    // Pixels can be read only from a bitmap's canvas; elsewhere clNone.
    TColor Pixel(int x, int y);
    void SetPixel(int x, int y, TColor c);

    // The painter in use, pen and brush applied, for drawing in Qt terms;
    // nullptr when nothing can be drawn now.
    QPainter* Painter();

protected:
    // The painter of the surface, or nullptr.
    virtual QPainter* Surface() = 0;
    // The image behind the canvas when it has one (bitmaps).
    virtual QImage* Image() { return nullptr; }

private:
    QPainter* Prepare(bool usePen, bool useBrush);
    void PlotLine(QPainter* p, int x0, int y0, int x1, int y1);
    QFontMetrics Metrics() const;

    TPen pen_;
    TBrush brush_;
    TFont font_;
    TPoint penPos_;
};

// The canvas of a control: it draws while the control paints, and measures
// text at any time.
class TControlCanvas : public TCanvas {
public:
    void Bind(QPainter* p) { painter_ = p; }
    QPainter* Bound() const { return painter_; }

protected:
    QPainter* Surface() override { return painter_; }

private:
    QPainter* painter_ = nullptr;
};

// An off-screen picture with its own canvas (RGB, 32 bits a pixel).
class TBitmap {
public:
    TBitmap();
    TBitmap(int width, int height);
    ~TBitmap();
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    int Width() const { return image_.width(); }
    int Height() const { return image_.height(); }
    // Keeps the picture at the top left; new area is white.
    void SetSize(int width, int height);
    void SetWidth(int w) { SetSize(w, Height()); }
    void SetHeight(int h) { SetSize(Width(), h); }
    bool Empty() const { return image_.isNull(); }
    TCanvas& Canvas() { return *canvas_; }
    // The picture, with any drawing in progress finished.
    const QImage& Image();
    void Assign(TBitmap& other);
    void LoadFromImage(const QImage& img);
    // The picture of a PNG file's bytes; false, and an empty picture, when
    // they hold none.
    bool LoadFromPng(std::span<const std::uint8_t> bytes);
    // The pixel as 0xRRGGBB.
    std::uint32_t PixelRGB(int x, int y);

private:
    friend class TBitmapCanvas;
    void EndPaint();
    QImage image_;
    std::unique_ptr<QPainter> painter_;
    std::unique_ptr<TCanvas> canvas_;
};

// ---- edges and glyphs -------------------------------------------------------
enum : unsigned {
    BDR_RAISEDOUTER = 0x1,
    BDR_SUNKENOUTER = 0x2,
    BDR_RAISEDINNER = 0x4,
    BDR_SUNKENINNER = 0x8,
    EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER,
    EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER,
    EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER,
    EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER,
    BF_LEFT = 0x1,
    BF_TOP = 0x2,
    BF_RIGHT = 0x4,
    BF_BOTTOM = 0x8,
    BF_RECT = 0xF,
    BF_MIDDLE = 0x800,
    BF_SOFT = 0x1000,
    BF_ADJUST = 0x2000,
    BF_FLAT = 0x4000,
    BF_MONO = 0x8000,
};

namespace plat {
// A bevelled edge of one or two lines inside r; with BF_ADJUST r shrinks by
// the lines drawn. Colours come from the palette.
void DrawEdge(TCanvas& c, TRect& r, unsigned edge, unsigned flags);
// Frame of `width` lines: top and left in topColor, bottom and right in
// bottomColor; r shrinks by the width.
void Frame3D(TCanvas& c, TRect& r, TColor topColor, TColor bottomColor, int width);
// The few symbol glyphs the windows use, drawn in place of the symbol face:
// 'v' up and down arrows, 'r' a close cross, 's' a question mark, '6' a
// down arrow, '5' an up arrow, '3' a left arrow, '4' a right arrow. Centred
// in box. DrawText and TextOut draw a "Marlett" text with them.
void DrawSymbolGlyph(TCanvas& c, char symbol, const TRect& box, TColor color);
// The look of a disabled button's picture: the pixels of its shape (those for
// which `shape` holds, x and y within width and height) in the button shadow
// colour over the same shape in the highlight colour one pixel down and right;
// the rest transparent. One pixel wider and higher than the picture.
QImage EmbossedPicture(int width, int height, const std::function<bool(int x, int y)>& shape);
}  // namespace plat

// ---- system metrics ----------------------------------------------------------------
enum : int {
    SM_CXSCREEN = 0,
    SM_CYSCREEN = 1,
    SM_CXVSCROLL = 2,
    SM_CYHSCROLL = 3,
    SM_CYCAPTION = 4,
    SM_CXBORDER = 5,
    SM_CYBORDER = 6,
    SM_CXDLGFRAME = 7,
    SM_CYDLGFRAME = 8,
    SM_CYVSCROLL = 20,
    SM_CXHSCROLL = 21,
    SM_CXFRAME = 32,
    SM_CYFRAME = 33,
    SM_CXEDGE = 45,
    SM_CYEDGE = 46,
    SM_CYSMCAPTION = 51,
};
namespace plat {
// Fixed sizes of the window parts (scroll bars 16, edges 2, ...); the screen
// size is that of the primary screen.
int GetSystemMetrics(int index);
}  // namespace plat
