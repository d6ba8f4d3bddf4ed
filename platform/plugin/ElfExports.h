#pragma once
// What a shared library is and which functions it exports, read from its
// file without loading it: loading runs the library's own start-up code, and
// a scan of the plug-in folders must not run anything.
//
// Reads are bounded (no table larger than a plug-in's is read), a file that
// is not a regular file is not opened for reading (a pipe would block), and
// whatever a file holds gives an answer: none of these crash or hang.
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
// their section headers, or, where those were stripped, through the dynamic
// segment, as the loader finds the symbols.
ExportAnswer ExportsAnyOf(const std::string& path, std::span<const char* const> names);

// Whether the file is a shared library this program could load: an ELF
// shared object of the program's own class (32 or 64 bits), byte order and
// machine, for this system's ABI. A library built for another machine, or the
// 32-bit build of a plug-in beside a 64-bit program, is not.
bool IsLoadableLibrary(const std::string& path);

}  // namespace plat
