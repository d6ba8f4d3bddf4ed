#pragma once
// A window of ours that never takes the keyboard focus (a floating tool
// window) may hold a control that takes typed keys (an edit). A click on such
// a control lends it the keyboard of the active window: the keys typed go to
// it, as if it had the focus, until a click outside its window, Escape, its
// window going away or the application going inactive ends the loan.
//
// User-interface thread only.
class QEvent;
class QObject;

namespace plat {

// Run by the application's event filter on every event; true when the
// event was taken (a key passed on to the borrowing control).
bool KeyboardLoanFilter(QObject* receiver, QEvent* e);
// Takes the keyboard back; the borrowing control hears it lose the focus.
void EndKeyboardLoan();

}  // namespace plat
