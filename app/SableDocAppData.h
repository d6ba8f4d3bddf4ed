#pragma once
// The main window's sections of a document: the patcher pane's width
// ("splitter:") and the width with the patcher and properties panes shown or
// hidden ("visual1:").
#include <cstdint>

#include "core/document/SWDocAppData.h"

class TMainForm;

class SableDocAppData : public SWDocAppData {
public:
    explicit SableDocAppData(TMainForm& form) : form_(form) {}
    bool ReadSection(const std::string& header, std::istream& is) override;
    void WriteSections(std::ostream& os) override;

private:
    // Within what the splitter allows.
    void SetPatcherWidth(std::int64_t width);
    // Shows or hides a pane through its View menu command.
    void SetPane(bool patcher, bool visible);

    TMainForm& form_;
};
