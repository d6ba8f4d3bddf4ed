#pragma once
// A control that holds a window of other code: a plug-in's own editor, drawn
// by its own toolkit through its own connection to the X display. Nothing
// that happens inside that window reaches the toolkit, so while the host
// lives it stands in for it:
//
// - Keys. The display gives a key to the foreign window while that window has
//   the keyboard focus, and also while the pointer is over it and our window
//   has the focus. While the program's focus is in another of its controls
//   (no press in the foreign window since it went there), every such key
//   reaches that control, as if typed anywhere else in the window: the
//   pointer resting over the foreign window takes nothing. Once a press in
//   the foreign window gave it the keys, or while no control has the focus,
//   the keys of the control's window (its menu's shortcuts, those added with
//   AddWindowShortcut and Alt with the letter of a menu of its bar) reach
//   the program there as well, whenever the window would act on them now: a
//   shortcut runs as the toolkit runs it, and a menu opens and takes the keys
//   that follow. Every other key, and a shortcut whose menu item is
//   disabled, goes on to the foreign window.
// - Mouse presses. A press in the foreign window is told to the window hooks
//   as a press on the control (the editor around it comes to the front), the
//   control takes the program's keyboard focus (so that the edit commands act
//   on it, not on the control that had the focus before), and the press goes
//   on to the foreign window.
//
// The means: passive grabs of every key and of those buttons on the
// control's own window, in the synchronous mode, so that the display holds
// each one until the program either keeps it or has it delivered as if
// nothing had grabbed it. The window's keys are those it has when the host is
// made.
//
// Only on an X11 display; elsewhere the host only gives the window's id.
// User-interface thread only.
#include <cstdint>
#include <memory>

class TWinControl;

namespace plat {

class ForeignWindowHost {
public:
    explicit ForeignWindowHost(TWinControl& holder);
    ~ForeignWindowHost();
    ForeignWindowHost(const ForeignWindowHost&) = delete;
    ForeignWindowHost& operator=(const ForeignWindowHost&) = delete;

    // The display's id of the control's window: the parent to give the
    // foreign window.
    std::uintptr_t WindowId() const { return id_; }
    // How many of the window's key combinations it takes over the foreign
    // window (0 off X11).
    int GrabbedKeys() const;

private:
    class Grabs;
    std::uintptr_t id_;
    std::unique_ptr<Grabs> grabs_;
};

}  // namespace plat
