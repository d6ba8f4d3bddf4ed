#pragma once
// The windows' own sections of a document (pane layout).
#include <istream>
#include <ostream>
#include <string>

class SWDocAppData {
public:
    virtual ~SWDocAppData() = default;
    // header is a section's header line; is holds the section's lines that
    // follow it (those beginning with TAB) and nothing else. True when the
    // section is one of its own and was read; a damaged section leaves the
    // stream failed.
    virtual bool ReadSection(const std::string& header, std::istream& is) = 0;
    // Writes every section, each header and its TAB lines ended by a line feed.
    virtual void WriteSections(std::ostream& os) = 0;
};
