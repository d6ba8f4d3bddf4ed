#include "app/Pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace sw {

namespace {
// Three joined boxes with patch cords: the program's mark.
void DrawMark(QPainter& p, const QRectF& r) {
    p.save();
    p.translate(r.topLeft());
    p.scale(r.width() / 32.0, r.height() / 32.0);
    p.setRenderHint(QPainter::Antialiasing);
    QPen cord(QColor(200, 60, 40), 1.6);
    p.setPen(cord);
    p.setBrush(Qt::NoBrush);
    QPainterPath a;
    a.moveTo(9, 10);
    a.cubicTo(9, 18, 23, 12, 23, 21);
    p.drawPath(a);
    QPainterPath b;
    b.moveTo(9, 10);
    b.cubicTo(6, 20, 10, 24, 12, 27);
    p.drawPath(b);
    p.setPen(QPen(QColor(30, 30, 40), 1.0));
    p.setBrush(QColor(212, 208, 200));
    p.drawRect(QRectF(3, 3, 12, 7));
    p.drawRect(QRectF(17, 21, 12, 7));
    p.drawRect(QRectF(5, 25, 8, 5));
    p.restore();
}
}  // namespace

const QImage& SplashPicture() {
    static const QImage img = [] {
        QImage i(550, 280, QImage::Format_RGB32);
        QPainter p(&i);
        QLinearGradient g(0, 0, 0, 280);
        g.setColorAt(0, QColor(24, 28, 40));
        g.setColorAt(1, QColor(58, 44, 60));
        p.fillRect(i.rect(), g);
        p.setRenderHint(QPainter::Antialiasing);
        // A waveform across the picture.
        p.setPen(QPen(QColor(230, 120, 70, 180), 2));
        QPainterPath wave;
        for (int x = 0; x <= 550; x += 2) {
            double t = x / 550.0;
            double y = 175 + 38 * std::sin(t * 22.0) * std::exp(-2.2 * t) + 8 * std::sin(t * 97.0) * t;
            if (x == 0) wave.moveTo(x, y);
            else wave.lineTo(x, y);
        }
        p.drawPath(wave);
        DrawMark(p, QRectF(40, 40, 96, 96));
        QFont title("DejaVu Sans");
        title.setPixelSize(54);
        title.setBold(true);
        p.setFont(title);
        p.setPen(QColor(240, 236, 228));
        p.drawText(QRect(160, 52, 380, 70), Qt::AlignLeft | Qt::AlignVCenter, "Sablewire");
        QFont sub("DejaVu Sans");
        sub.setPixelSize(15);
        p.setFont(sub);
        p.setPen(QColor(200, 196, 210));
        p.drawText(QRect(164, 118, 380, 24), Qt::AlignLeft | Qt::AlignVCenter, "modular real-time music and sound");
        return i;
    }();
    return img;
}

const QImage& ProgramIcon() {
    static const QImage img = [] {
        QImage i(32, 32, QImage::Format_ARGB32);
        i.fill(Qt::transparent);
        QPainter p(&i);
        DrawMark(p, QRectF(0, 0, 32, 32));
        return i;
    }();
    return img;
}

const QImage& PaneTile() {
    static const QImage img = [] {
        // A soft brick: light mortar lines round a barely darker face.
        QImage i(48, 16, QImage::Format_RGB32);
        i.fill(QColor(250, 250, 250));
        QPainter p(&i);
        p.fillRect(QRect(1, 1, 46, 14), QColor(243, 243, 246));
        p.setPen(QColor(232, 232, 238));
        p.drawLine(0, 15, 47, 15);
        p.drawLine(47, 0, 47, 15);
        return i;
    }();
    return img;
}

namespace {
// Pixel drawing without smoothing, so that no edge mixes with a mask colour.
void Socket(QPainter& p, int x, int y, int d, const QColor& body, const QColor& pins) {
    p.setPen(Qt::NoPen);
    p.setBrush(body);
    p.drawEllipse(x, y, d, d);
    p.setBrush(pins);
    const int c = x + d / 2, m = y + d / 2, r = d / 2 - 2;
    // Five pins on a half circle, the notch at the bottom.
    const int px[5] = {c - r, c - r + 1, c, c + r - 1, c + r};
    const int py[5] = {m, m - r + 1, m - r, m - r + 1, m};
    for (int i = 0; i < 5; ++i) p.drawRect(px[i], py[i], 0, 0);
    p.drawRect(c - 1, y + d - 2, 2, 1);
}
}  // namespace

const QImage& ModulationSources() {
    static const QImage img = [] {
        QImage i(128, 16, QImage::Format_RGB32);
        i.fill(QColor(255, 0, 0));
        QPainter p(&i);
        p.setRenderHint(QPainter::Antialiasing, false);
        const QColor ink(40, 40, 48), face(200, 200, 192), light(250, 250, 246);
        for (int k = 0; k < 8; ++k) {
            const int x = 16 * k;
            if (k < 4) {
                // A contraption: a box with an inlet and an outlet.
                p.setPen(ink);
                p.setBrush(face);
                p.drawRect(x + 1, 2, 10, 7);
                p.drawLine(x + 0, 5, x + 0, 6);
                p.drawLine(x + 12, 5, x + 12, 6);
            } else {
                // A parameter: a knob with its pointer.
                p.setPen(ink);
                p.setBrush(face);
                p.drawEllipse(x + 1, 1, 9, 9);
                p.setPen(light);
                p.drawLine(x + 5, 5, x + 8, 2);
            }
            const int s = k % 4;
            if (s & 1) Socket(p, x + 8, 7, 8, QColor(30, 60, 170), QColor(235, 235, 255));
            if (s & 2) {
                // Automation: an envelope line.
                p.setPen(QPen(QColor(0, 130, 40), 1));
                p.drawLine(x + 1, 15, x + 3, 11);
                p.drawLine(x + 3, 11, x + 5, 13);
                p.drawLine(x + 5, 13, x + 7, 10);
            }
        }
        return i;
    }();
    return img;
}

const QImage& LearnGlyph() {
    static const QImage img = [] {
        QImage i(16, 16, QImage::Format_RGB32);
        i.fill(QColor(128, 128, 0));
        QPainter p(&i);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QColor(20, 20, 24));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(1, 1, 13, 13);
        Socket(p, 2, 2, 12, QColor(60, 60, 68), QColor(240, 240, 240));
        return i;
    }();
    return img;
}

}  // namespace sw
