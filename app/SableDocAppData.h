#pragma once
// The windows' sections of a document (the panes' layout). For now it reads
// none and writes none; the sections come with the document commands.
#include "core/document/SWDocAppData.h"

class TMainForm;

class SableDocAppData : public SWDocAppData {
public:
    explicit SableDocAppData(TMainForm& form) : form_(form) {}
    bool ReadSection(const std::string& header, std::istream& is) override;
    void WriteSections(std::ostream& os) override;

private:
    [[maybe_unused]] TMainForm& form_;  // whose panes the sections restore
};
