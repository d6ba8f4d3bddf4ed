#pragma once
// Accelerators in captions: "&" marks the letter that Alt brings to the
// control and is drawn underlined; "&&" stands for one "&". And keys of a
// window that run an action.
#include <functional>
#include <memory>
#include <string>

class QShortcut;
class QWidget;
class TWinControl;

namespace plat {
// A caption as shown: "&" marks the accelerator key, "&&" stands for "&".
std::string WithoutAccelerator(const std::string& caption);
// The accelerator of a caption, upper case (the character after the first
// single "&"); 0 for none.
char AcceleratorOf(const std::string& caption);
// Text that shows as it stands in a caption (a file name on a button): each
// "&" doubled.
std::string EscapeAccelerators(const std::string& text);

// Alt with a caption's accelerator, anywhere in the window of `owner`, runs
// the action while the owner shows and is enabled.
class AcceleratorKey {
public:
    AcceleratorKey(QWidget* owner, std::function<void()> action);
    ~AcceleratorKey();
    AcceleratorKey(const AcceleratorKey&) = delete;
    AcceleratorKey& operator=(const AcceleratorKey&) = delete;

    void SetCaption(const std::string& caption);
    char Key() const { return key_; }

private:
    QWidget* owner_;
    std::function<void()> action_;
    std::unique_ptr<QShortcut> shortcut_;
    char key_ = 0;
};

// The key (written as a menu item's shortcut: "F1", "Ctrl+E"), pressed
// anywhere in the window of `owner`, runs the action, for as long as the
// owner lives.
void AddWindowShortcut(TWinControl& owner, const std::string& key, std::function<void()> action);
}  // namespace plat
