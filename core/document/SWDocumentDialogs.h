#pragma once
// The document dialogs of this program: the generic questions plus the report
// of contraption types that a document names and this program does not have.
#include <string>
#include <vector>

#include "core/document/KWDocumentDialogs.h"

class SWDocumentDialogs : public KWDocumentDialogs {
public:
    // One entry per skipped document line (a type repeats for each use).
    virtual void ReportUnknownContraptions(const std::vector<std::string>& typeNames) = 0;
};
