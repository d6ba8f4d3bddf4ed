#pragma once
// Which functions a shared library exports, read from its dynamic symbol
// table without loading it: loading runs the library's own start-up code,
// and a scan of the plug-in folders must not run anything.
#include <span>
#include <string>

namespace plat {

enum class ExportAnswer {
    Exports,        // defines at least one of the names
    DoesNotExport,  // a readable symbol table holds none of them
    Unknown         // no ELF file, or one whose symbol table cannot be read
};

// Whether the library defines (not merely uses) one of the names as a global
// or weak symbol. ELF files of both classes and byte orders are read through
// their section headers; a file without them is Unknown.
ExportAnswer ExportsAnyOf(const std::string& path, std::span<const char* const> names);

}  // namespace plat
