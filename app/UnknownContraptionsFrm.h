#pragma once
// The dialog shown after a document was read that names contraption types
// this program does not have: each type with the number of times the
// document uses it.
#include <string>
#include <vector>

#include "platform/forms/Forms.h"

class TButton;
class TImage;
class TListView;
class TMemo;

class TUnknownContraptionsForm : public TForm {
public:
    explicit TUnknownContraptionsForm(TComponent* owner);
    ~TUnknownContraptionsForm() override;

    TImage* Image1;
    TMemo* Memo1;
    TListView* ListView1;
    TButton* Button1;

    // names: the type of every skipped line (a name repeats for each use).
    // Lists each name once with its count, sorted, and shows the dialog
    // modally; returns its modal result.
    TModalResult Execute(const std::vector<std::string>& names);
    // The list as Execute fills it, without showing the dialog.
    void Fill(const std::vector<std::string>& names);
};

extern TUnknownContraptionsForm* UnknownContraptionsForm;
