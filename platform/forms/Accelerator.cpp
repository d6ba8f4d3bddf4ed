/*
 * Interprets the "&" marks of captions and ties keys to actions through Qt shortcuts that work
 * across a window. AcceleratorKey::SetCaption takes its letter from AcceleratorOf and replaces its
 * shortcut only when that letter changes. Actions run inside Guard.
 */
#include "platform/forms/Accelerator.h"

#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

#include <cctype>

#include "platform/forms/Controls.h"

namespace plat {

std::string WithoutAccelerator(const std::string& caption) {
    std::string out;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        // Skips the mark and copies the next character unexamined, so "&&" yields one "&". A lone
        // "&" at the end is kept: "A&&B&" becomes "A&B&".
        if (caption[i] == '&' && i + 1 < caption.size()) ++i;
        out += caption[i];
    }
    return out;
}

char AcceleratorOf(const std::string& caption) {
    for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') continue;
        if (caption[i + 1] != '&') return static_cast<char>(std::toupper(static_cast<unsigned char>(caption[i + 1])));
        // Passes over the second half of a pair, so it is not taken for a mark: "R&&D &Go" gives
        // 'G'.
        ++i;
    }
    return 0;
}

std::string EscapeAccelerators(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '&') out += '&';
        out += c;
    }
    return out;
}

AcceleratorKey::AcceleratorKey(QWidget* owner, std::function<void()> action)
    : owner_(owner), action_(std::move(action)) {}

AcceleratorKey::~AcceleratorKey() = default;

void AcceleratorKey::SetCaption(const std::string& caption) {
    char key = AcceleratorOf(caption);
    // Letters and digits only: Alt with anything else belongs to the window.
    if (!std::isalnum(static_cast<unsigned char>(key))) key = 0;
    if (key == key_) return;
    key_ = key;
    shortcut_.reset();
    if (!key) return;
    shortcut_ = std::make_unique<QShortcut>(QKeySequence(QKeyCombination(Qt::AltModifier, Qt::Key(key))), owner_);
    shortcut_->setContext(Qt::WindowShortcut);
    auto run = [this] {
        Guard([&] {
            // The owner's state is tested at each press, so hiding or disabling it needs no change
            // to the shortcut.
            if (owner_->isVisible() && owner_->isEnabled()) action_();
        });
    };
    QObject::connect(shortcut_.get(), &QShortcut::activated, run);
    // Two controls of one window with the same letter take turns, press by press.
    QObject::connect(shortcut_.get(), &QShortcut::activatedAmbiguously, run);
}

void AddWindowShortcut(TWinControl& owner, const std::string& key, std::function<void()> action) {
    // The owner is the Qt parent and deletes the shortcut with itself.
    auto* shortcut = new QShortcut(QKeySequence(QString::fromStdString(key)), &owner);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, &owner, [action = std::move(action)] { Guard(action); });
}

}  // namespace plat
