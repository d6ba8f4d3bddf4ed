#pragma once
// Building an editor's controls as its form resource lists them: each one
// owned by the editor, named, on its parent, at its place.
#include <string>

#include "app/ContraptionForm.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/Labels.h"

namespace editorparts {

template <class C>
C* Place(TContraptionForm* editor, TWinControl* parent, const std::string& name, int left, int top, int width,
         int height) {
    auto* c = new C(editor);
    c->SetName(name);
    c->SetParent(parent);
    c->SetBounds(left, top, width, height);
    return c;
}

// A label sized by its caption.
inline TLabel* Text(TContraptionForm* editor, TWinControl* parent, const std::string& name, const std::string& text,
                    int left, int top) {
    auto* l = new TLabel(editor);
    l->SetName(name);
    l->SetParent(parent);
    l->SetLeft(left);
    l->SetTop(top);
    l->SetCaption(text);
    return l;
}

// A label of a fixed width with its caption centred.
inline TLabel* CentredText(TContraptionForm* editor, TWinControl* parent, const std::string& name,
                           const std::string& text, int left, int top, int width) {
    TLabel* l = Text(editor, parent, name, text, left, top);
    l->SetAutoSize(false);
    l->SetAlignment(taCenter);
    l->SetBounds(left, top, width, 13);
    return l;
}

// A button that shows one arrow of the symbol face ('3' left, '4' right).
inline TButton* ArrowButton(TContraptionForm* editor, TWinControl* parent, const std::string& name, char arrow,
                            int left, int top, int width, int height, TNotifyEvent onClick) {
    TButton* b = Place<TButton>(editor, parent, name, left, top, width, height);
    b->Font().SetName("Marlett");
    b->SetCaption(std::string(1, arrow));
    b->OnClick = std::move(onClick);
    return b;
}

}  // namespace editorparts
