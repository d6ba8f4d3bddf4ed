#include "platform/forms/Buttons.h"

#include <QCheckBox>
#include <QPushButton>
#include <QShortcut>

#include "platform/forms/Forms.h"

namespace {
TForm* ParentForm(TControl* c) {
    for (TControl* p = c; p; p = p->Parent())
        if (auto* f = dynamic_cast<TForm*>(p)) return f;
    return nullptr;
}
}  // namespace

// ---- button ------------------------------------------------------------------------
TButton::TButton(TComponent* owner) : TWidgetHost(owner, bsNone), button_(new QPushButton(this)) {
    Host(button_);
    button_->setAutoDefault(false);
    QObject::connect(button_, &QPushButton::clicked, [this] { plat::Guard([&] { Click(); }); });
    SetTabStop(true);
    SetBounds(0, 0, 75, 25);
}

TButton::~TButton() { MarkDestroying(); }

void TButton::Click() {
    if (!Enabled()) return;
    QPointer<QWidget> alive(this);
    if (modalResult_ != 0)
        if (TForm* f = ParentForm(this)) f->SetModalResult(modalResult_);
    if (alive) TWidgetHost::Click();
}

void TButton::SetDefault(bool v) {
    default_ = v;
    button_->setDefault(v);
    UpdateKeys();
}

void TButton::SetCancel(bool v) {
    cancel_ = v;
    UpdateKeys();
}

void TButton::SetParent(TWinControl* parent) {
    TWidgetHost::SetParent(parent);
    UpdateKeys();
}

void TButton::showEvent(QShowEvent* e) {
    TWidgetHost::showEvent(e);
    UpdateKeys();
}

void TButton::UpdateKeys() {
    // The keys work in the window the button sits in now.
    QWidget* window = QWidget::window();
    auto make = [&](std::unique_ptr<QShortcut>& sc, bool want, Qt::Key key) {
        if (!want || window == this) {
            sc.reset();
            return;
        }
        if (sc && sc->parent() == window) return;
        sc = std::make_unique<QShortcut>(QKeySequence(key), window);
        sc->setContext(Qt::WindowShortcut);
        QObject::connect(sc.get(), &QShortcut::activated, [this] {
            plat::Guard([&] {
                if (Visible() && Enabled()) Click();
            });
        });
    };
    make(enter_, default_, Qt::Key_Return);
    make(enterPad_, default_, Qt::Key_Enter);
    make(escape_, cancel_, Qt::Key_Escape);
}

void TButton::TextChanged() {
    button_->setText(QString::fromStdString(Caption()));
    TWidgetHost::TextChanged();
}

// ---- check box -----------------------------------------------------------------------
TCheckBox::TCheckBox(TComponent* owner) : TWidgetHost(owner, bsNone), box_(new QCheckBox(this)) {
    Host(box_);
    QObject::connect(box_, &QCheckBox::toggled, [this](bool on) {
        plat::Guard([&] {
            if (on == checked_) return;
            checked_ = on;
            Click();
        });
    });
    SetTabStop(true);
    SetBounds(0, 0, 97, 17);
}

TCheckBox::~TCheckBox() { MarkDestroying(); }

void TCheckBox::SetChecked(bool v) {
    if (v == checked_) return;
    box_->setChecked(v);  // fires OnClick through toggled
}

void TCheckBox::TextChanged() {
    box_->setText(QString::fromStdString(Caption()));
    TWidgetHost::TextChanged();
}
