#include "app/SableDocAppData.h"

bool SableDocAppData::ReadSection(const std::string&, std::istream&) { return false; }

void SableDocAppData::WriteSections(std::ostream&) {}
