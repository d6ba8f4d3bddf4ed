/*
 * Keeps the layout numbers stored with a contraption and the one pointer to its open editor. That
 * pointer changes only under the lock and on the user-interface thread, so that thread reads it
 * unlocked, while a deferred notification from elsewhere holds the lock for its whole call.
 * Reading text never opens a window: it leaves a request that ShowRequestedForm carries out later.
 */
#include "core/patch/TContraptionFormState.h"

#include "core/patch/SWContraption.h"
#include "core/signal/PropertyText.h"
#include "platform/seams/layout.h"

TContraptionFormState::TContraptionFormState(SWContraption& contraption) : contraption_(contraption) {}

TContraptionFormState::~TContraptionFormState() {
    plat::EditorWindow* form;
    {
        // Waits for a notification in progress to end; a later one finds no editor. The window
        // calls below then run without the lock.
        std::lock_guard<std::mutex> g(formLock_);
        form = form_;
        form_ = nullptr;
    }
    if (!form) return;
    // Detached first: the editor's goodbye must not reach a record that is going.
    form->SetOwner(nullptr);
    form->Destroy();
}

void TContraptionFormState::ShowForm() {
    // Cleared first, so a request is served once even when the type has no editor.
    formRequested_ = false;
    if (!form_) {
        plat::EditorWindow* form = contraption_.CreateForm();
        if (!form) return;
        form->SetOwner(this);
        {
            std::lock_guard<std::mutex> g(formLock_);
            form_ = form;
        }
        plat::Editors().Place(*form, contraption_.GetName());
    }
    plat::Editors().BringToFront(*form_);
    plat::Editors().ScrollIntoView(*form_);
}

void TContraptionFormState::FormClosed() {
    {
        std::lock_guard<std::mutex> g(formLock_);
        form_ = nullptr;
    }
    contraption_.SetDocumentModified();
}

void TContraptionFormState::EditorClosed(plat::EditorWindow& editor, int top, int left) {
    // A goodbye from a window that is no longer the current editor must not overwrite the position
    // or forget the new one.
    if (&editor != form_) return;
    editorTop_ = top;
    editorLeft_ = left;
    FormClosed();
}

void TContraptionFormState::StoredPosition(int& top, int& left) const {
    top = editorTop_;
    left = editorLeft_;
}

void TContraptionFormState::NotifyPropertyChanged(MGProperty& property, bool now) {
    if (now) {
        if (form_) form_->PropertyChanged(property, true);
        return;
    }
    std::lock_guard<std::mutex> g(formLock_);
    if (form_) form_->PropertyChanged(property, false);
}

void TContraptionFormState::RefreshForm() {
    if (form_) form_->RefreshAll();
}

std::ostream& TContraptionFormState::WriteToText(std::ostream& os) {
    // With no editor open the last stored position is written. Node 10, 20 and a closed editor at
    // top 5, left 7 give "{ 10 20 F Z Z 5 7 Z Z Z Z  }".
    if (form_) form_->GetPosition(editorTop_, editorLeft_);
    using proptext::FormatInt;
    using proptext::Put;
    Put(os, "{ ");
    Put(os, FormatInt(nodeX_));
    Put(os, " ");
    Put(os, FormatInt(nodeY_));
    Put(os, form_ ? " T" : " F");
    Put(os, " Z Z ");
    Put(os, FormatInt(editorTop_));
    Put(os, " ");
    Put(os, FormatInt(editorLeft_));
    Put(os, " Z Z Z Z  }");
    return os;
}

std::istream& TContraptionFormState::ReadFromText(std::istream& is) {
    char c;
    std::int32_t x, y, top, left;
    if (!proptext::GetNonBlank(is, c)) return is;
    if (c != '{') {
        is.setstate(std::ios::failbit);
        return is;
    }
    // Everything is read into locals and assigned only after the closing brace, the fifth of the
    // tail characters, is found: a broken block leaves the record as it was. The filler letters
    // may be any non-blank characters.
    char flag, z[2], tail[5];
    if (!proptext::ReadInt(is, x) || !proptext::ReadInt(is, y) || !proptext::GetNonBlank(is, flag) ||
        !proptext::GetNonBlank(is, z[0]) || !proptext::GetNonBlank(is, z[1]) || !proptext::ReadInt(is, top) ||
        !proptext::ReadInt(is, left))
        return is;
    for (char& t : tail)
        if (!proptext::GetNonBlank(is, t)) return is;
    if ((flag != 'T' && flag != 'F') || tail[4] != '}') {
        is.setstate(std::ios::failbit);
        return is;
    }
    // Whatever the text holds, the windows can add to what they are given.
    nodeX_ = plat::ClampToLayout(x);
    nodeY_ = plat::ClampToLayout(y);
    editorTop_ = plat::ClampToLayout(top);
    editorLeft_ = plat::ClampToLayout(left);
    formRequested_ = flag == 'T';
    return is;
}

void TContraptionFormState::ShowRequestedForm() {
    if (formRequested_) ShowForm();
}
