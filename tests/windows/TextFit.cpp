#include "tests/windows/TextFit.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <typeinfo>

#include "app/ContraptionForm.h"
#include "controls/KWDWKnob.h"
#include "controls/KWNumberEdit.h"
#include "controls/KnobGeometry.h"
#include "controls/NumberEditLogic.h"
#include "platform/forms/Accelerator.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/GroupBox.h"
#include "platform/forms/Labels.h"
#include "platform/forms/Memo.h"
#include "platform/forms/PageControl.h"
#include "platform/forms/SpeedButton.h"
#include "platform/forms/StringGrid.h"

namespace fit {
namespace {

// The pixels a line of text covers from where it starts: its advance, or its
// ink where a glyph reaches past that (the tail of an 'x').
int Advance(const QFont& font, const std::string& text, bool accelerators) {
    const int flags = Qt::TextSingleLine | (accelerators ? Qt::TextShowMnemonic : 0);
    const QFontMetrics fm(font);
    const QString shown = QString::fromStdString(accelerators ? plat::WithoutAccelerator(text) : text);
    return std::max(fm.size(flags, QString::fromStdString(text)).width(), fm.tightBoundingRect(shown).right() + 1);
}

// How far below the line's top its ink reaches: the ascent and what hangs
// below the baseline (a 'y', a bracket).
int InkBottom(const QFont& font, const std::string& text) {
    const QFontMetrics fm(font);
    return fm.ascent() + std::max(0, fm.tightBoundingRect(QString::fromStdString(text)).bottom() + 1);
}

std::string NameOf(TControl& c) { return c.Name().empty() ? std::string(typeid(c).name()) : c.Name(); }

bool Intersect(const TRect& a, const TRect& b) {
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

class Walker {
public:
    Walker(std::string window, TWinControl& root) : window_(std::move(window)), root_(root) {}

    void Walk(TWinControl& w) {
        for (int i = 0; i < w.ControlCount(); ++i) {
            TControl& c = *w.Controls(i);
            if (c.Visible()) Visit(c);
        }
    }

    std::vector<Misfit> out;

private:
    void Fits(TControl& c, const std::string& text, int need, int room, const char* why) {
        if (!text.empty() && need > room) out.push_back({&c, window_, NameOf(c), text, need, room, why});
    }

    // Where a label's text lies, in its parent's client coordinates.
    static TRect TextRect(TLabel& label) {
        const int need = Advance(label.font(), label.Caption(), label.ShowAccelChar());
        const int shown = std::min(need, label.Width());
        const int x = label.Alignment() == taCenter         ? (label.Width() - shown) / 2
                      : label.Alignment() == taRightJustify ? label.Width() - shown
                                                            : 0;
        // Down to the bottom of its ink: the line's leading, and the descent
        // that no glyph uses, may lie under a neighbour, as the layouts have them.
        const int bottom = InkBottom(label.font(), label.ShownText());
        return {label.Left() + x, label.Top(), label.Left() + x + shown,
                label.Top() + std::min(label.Height(), bottom)};
    }

    // A label's text stays inside its parent and clear of what paints over
    // it: the controls above it (a label only where it fills its background)
    // and the text of any other label.
    void Clear(TLabel& label) {
        TWinControl* parent = label.Parent();
        if (!parent) return;
        const TRect r = TextRect(label);
        const std::string& text = label.Caption();
        if (r.Right > parent->ClientWidth() || r.Left < 0)
            out.push_back({&label, window_, NameOf(label), text, r.Right, parent->ClientWidth(),
                           "runs past its parent from " + std::to_string(r.Left)});
        const QObjectList& stack = parent->children();  // bottom to top
        for (int i = 0; i < parent->ControlCount(); ++i) {
            TControl* other = parent->Controls(i);
            if (other == &label || !other->Visible()) continue;
            const bool above = stack.indexOf(other) > stack.indexOf(&label);
            auto* l = dynamic_cast<TLabel*>(other);
            TRect covers = other->BoundsRect();
            // Paint boxes, bevels and pictures draw over nothing they lie on;
            // a speed button paints its face.
            const bool opaque = dynamic_cast<TWinControl*>(other) || dynamic_cast<TSpeedButton*>(other);
            if (!l && (!above || !opaque)) continue;
            if (l && (l->Transparent() || !above)) covers = TextRect(*l);
            if (l && l->Caption().empty()) continue;
            if (Intersect(r, covers))
                out.push_back({&label, window_, NameOf(label), text, r.Right, covers.Left,
                               "runs under " + NameOf(*other) + " \"" + other->Caption() + "\" at " +
                                   std::to_string(other->Left()) + "," + std::to_string(other->Top())});
        }
        // A label that fills its background paints over the dial of a knob
        // under it.
        if (label.Transparent()) return;
        for (int i = 0; i < parent->ControlCount(); ++i) {
            auto* knob = dynamic_cast<KWDWKnob*>(parent->Controls(i));
            if (!knob || !knob->Visible() || stack.indexOf(knob) > stack.indexOf(&label)) continue;
            if (CoversDial(label.BoundsRect(), *knob))
                out.push_back({&label, window_, NameOf(label), text, label.Left(), knob->Left(),
                               "covers the dial of " + NameOf(*knob) + " at " + std::to_string(knob->Left()) + "," +
                                   std::to_string(knob->Top())});
        }
    }

    // Whether a rectangle (in the knob's parent) holds a pixel of its dial.
    static bool CoversDial(const TRect& r, KWDWKnob& knob) {
        const TRect d = kw::DialSquare(knob.ClientWidth(), knob.ClientHeight());
        const double radius = d.Width() / 2.0;
        const double cx = knob.Left() + d.Left + radius, cy = knob.Top() + d.Top + radius;
        // The pixel centre of the rectangle nearest to the dial's centre.
        const double x = std::clamp(cx, r.Left + 0.5, r.Right - 0.5), y = std::clamp(cy, r.Top + 0.5, r.Bottom - 0.5);
        return r.Left < r.Right && r.Top < r.Bottom && std::hypot(x - cx, y - cy) < radius;
    }

    void Visit(TControl& c) {
        if (auto* editor = dynamic_cast<TContraptionForm*>(&c); editor && editor != &root_) return;
        if (auto* e = dynamic_cast<KWNumberEdit*>(&c)) return NumberEdit(*e);
        if (auto* l = dynamic_cast<TLabel*>(&c)) return Label(*l);
        if (auto* b = dynamic_cast<TButton*>(&c)) {
            Fits(c, c.Caption(), Advance(c.font(), c.Caption(), true), b->CaptionRect().Width(), "caption");
            return;
        }
        if (auto* b = dynamic_cast<TButtonControl*>(&c)) {
            Fits(c, c.Caption(), Advance(c.font(), c.Caption(), true), b->CaptionRect().Width(), "caption");
            return;
        }
        if (auto* cb = dynamic_cast<TComboBox*>(&c)) return Combo(*cb);
        if (auto* m = dynamic_cast<TMemo*>(&c)) return Memo(*m);
        if (auto* g = dynamic_cast<TStringGrid*>(&c)) return Grid(*g);
        if (auto* pc = dynamic_cast<TPageControl*>(&c)) return Pages(*pc);
        if (auto* g = dynamic_cast<TGroupBox*>(&c); g && !c.Caption().empty())
            Fits(c, c.Caption(), Advance(c.font(), c.Caption(), true), g->CaptionRect().Width(), "caption");
        if (auto* p = dynamic_cast<TCustomPanel*>(&c); p && !c.Caption().empty()) {
            int inset = p->BorderWidth();
            for (TBevelCut b : {p->BevelOuter(), p->BevelInner()})
                if (b != bvNone) inset += p->BevelWidth();
            Fits(c, c.Caption(), Advance(c.font(), c.Caption(), false), p->ClientWidth() - 2 * inset, "caption");
        }
        if (auto* w = dynamic_cast<TWinControl*>(&c)) Walk(*w);
    }

    void Label(TLabel& l) {
        if (l.Caption().empty()) return;
        Fits(l, l.Caption(), Advance(l.font(), l.Caption(), l.ShowAccelChar()), l.ClientWidth(), "caption");
        Fits(l, l.Caption(), InkBottom(l.font(), l.ShownText()), l.ClientHeight(), "height");
        Clear(l);
    }

    // The current value and the widest the range allows, as the field writes
    // them, in the room the edit's painting leaves (its two-pixel margins and
    // the cursor's pixel).
    void NumberEdit(KWNumberEdit& e) {
        QLineEdit& le = *e.Edit().LineEdit();
        const QMargins m = le.textMargins();
        const int room = le.contentsRect().width() - m.left() - m.right() - 4;
        const int decimals = e.AutoIncrement() ? e.AutoDecimals() : e.IncrementDecimals();
        for (const std::string& text : {le.text().toStdString(), kw::ValueText(e.Min(), e.IntegersOnly(), decimals),
                                        kw::ValueText(e.Max(), e.IntegersOnly(), decimals)})
            Fits(e, text, QFontMetrics(le.font()).horizontalAdvance(QString::fromStdString(text)) + 1, room,
                 "value");
    }

    void Combo(TComboBox& cb) {
        QComboBox& q = *cb.Combo();
        QStyleOptionComboBox opt;
        opt.initFrom(&q);
        opt.editable = q.isEditable();
        opt.frame = q.hasFrame();
        opt.subControls = QStyle::SC_All;
        // The item is drawn one pixel in from each side of the edit field.
        const int room =
            q.style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, &q).width() - 2;
        for (int i = 0; i < cb.ItemCount(); ++i)
            Fits(cb, cb.Item(i), Advance(q.font(), cb.Item(i), false), room, "item");
    }

    // Fixed text (a read-only memo) shows whole, without scrolling: its lines,
    // wrapped at words when the memo wraps, inside the document's margins.
    void Memo(TMemo& m) {
        if (!m.ReadOnly()) return;
        QPlainTextEdit& e = *m.Editor();
        const QFontMetrics fm(e.font());
        const QFontMetricsF exact(e.font());  // a line's advance as its layout adds it up
        const int margin = int(e.document()->documentMargin());
        const int width = e.width() - 2 * margin, height = e.height() - 2 * margin;
        int lines = 0;
        for (const std::string& line : m.Lines()) {
            const QString text = QString::fromStdString(line);
            if (!m.WordWrap()) {
                Fits(m, line, static_cast<int>(std::ceil(exact.horizontalAdvance(text))), width, "line width");
                ++lines;
                continue;
            }
            const QRect wrapped = fm.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, text);
            if (wrapped.width() > width) Fits(m, line, wrapped.width(), width, "word");
            lines += std::max(1, wrapped.height() / fm.lineSpacing());
        }
        if (lines * fm.lineSpacing() > height)
            out.push_back({&m, window_, NameOf(m), m.Text(), lines * fm.lineSpacing(), height, "lines"});
    }

    void Grid(TStringGrid& g) {
        if (g.IsScrollBarVisible())
            out.push_back({&g, window_, NameOf(g), "", g.RowCount() * (g.DefaultRowHeight() + g.GridLineWidth()),
                           g.ClientHeight(), "rows need a scroll bar"});
        // A cell's text starts two pixels in.
        for (int col = 0; col < g.ColCount(); ++col)
            for (int row = 0; row < g.RowCount(); ++row)
                if (!g.Cells(col, row).empty())
                    Fits(g, g.Cells(col, row), Advance(g.font(), g.Cells(col, row), false) + 2, g.ColWidths(col),
                         "cell");
    }

    // The tabs in one row without scrolling, then every page, each shown.
    void Pages(TPageControl& pc) {
        QTabBar& bar = *pc.TabBar();
        std::string tabs;
        for (int i = 0; i < bar.count(); ++i) tabs += (i ? " | " : "") + bar.tabText(i).toStdString();
        Fits(pc, tabs, bar.sizeHint().width(), bar.width(), "tabs");
        TTabSheet* was = pc.ActivePage();
        for (int i = 0; i < pc.PageCount(); ++i) {
            pc.SetActivePage(pc.Pages(i));
            QApplication::processEvents();
            Walk(*pc.Pages(i));
        }
        pc.SetActivePage(was);
    }

    std::string window_;
    TWinControl& root_;
};

}  // namespace

std::vector<Misfit> Check(TWinControl& root, const std::string& window) {
    Walker w(window, root);
    w.Walk(root);
    return w.out;
}

std::string Describe(const std::vector<Misfit>& misfits) {
    std::ostringstream s;
    for (const Misfit& m : misfits)
        s << m.window << " / " << m.control << ": \"" << m.text << "\" " << m.why << " needs " << m.need
          << " px, has " << m.room << "\n";
    return s.str();
}

}  // namespace fit
