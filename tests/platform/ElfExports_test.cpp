// Reading a library's exported functions from its file, without loading it:
// small ELF files of both classes and byte orders made here, files that are
// no library or are cut short, the test plug-ins, and every installed plug-in
// library, whose answer must agree with the system's own ELF reader.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/plugin/ElfExports.h"
#include "tests/TempDir.h"

namespace {

const char* const kEntries[] = {"main", "Main", "VSTPluginMain"};

struct Symbol {
    std::string name;
    unsigned binding;  // 0 local, 1 global, 2 weak
    bool defined;
};

// A shared library of the given class and byte order that holds nothing but
// a dynamic symbol table with these symbols.
std::string MakeElf(bool wide, bool big, const std::vector<Symbol>& symbols) {
    std::string out;
    auto put = [&](std::uint64_t v, int width) {
        for (int i = 0; i < width; ++i) out.push_back(char((v >> ((big ? width - 1 - i : i) * 8)) & 0xff));
    };
    const int word = wide ? 8 : 4, headerSize = wide ? 64 : 52, sectionSize = wide ? 64 : 40,
              symbolSize = wide ? 24 : 16;
    std::string strings(1, '\0');
    std::vector<std::uint64_t> nameAt;
    for (const Symbol& s : symbols) {
        nameAt.push_back(strings.size());
        strings += s.name + '\0';
    }
    const std::uint64_t stringsAt = headerSize, symbolsAt = stringsAt + strings.size(),
                        symbolsLength = (symbols.size() + 1) * std::uint64_t(symbolSize),
                        sectionsAt = symbolsAt + symbolsLength;

    out = {'\x7f', 'E', 'L', 'F', char(wide ? 2 : 1), char(big ? 2 : 1), 1};
    out.resize(16, '\0');
    put(3, 2);                 // a shared object
    put(wide ? 62 : 3, 2);     // the machine
    put(1, 4);                 // the version
    put(0, word);              // entry
    put(0, word);              // program headers
    put(sectionsAt, word);     // section headers
    put(0, 4);                 // flags
    put(headerSize, 2);        // header size
    put(0, 2);                 // program header size
    put(0, 2);                 // program header count
    put(sectionSize, 2);       // section header size
    put(3, 2);                 // section count
    put(0, 2);                 // section names
    out += strings;
    auto symbol = [&](std::uint64_t name, unsigned info, unsigned section) {
        put(name, 4);
        if (wide) {
            put(info, 1), put(0, 1), put(section, 2), put(0, 8), put(0, 8);
        } else {
            put(0, 4), put(0, 4), put(info, 1), put(0, 1), put(section, 2);
        }
    };
    symbol(0, 0, 0);
    for (std::size_t i = 0; i < symbols.size(); ++i)
        symbol(nameAt[i], (symbols[i].binding << 4) | 2, symbols[i].defined ? 7 : 0);
    auto section = [&](unsigned type, std::uint64_t offset, std::uint64_t size, unsigned link, unsigned entry) {
        put(0, 4), put(type, 4), put(0, word), put(0, word), put(offset, word), put(size, word);
        put(link, 4), put(0, 4), put(0, word), put(entry, word);
    };
    section(0, 0, 0, 0, 0);
    section(11, symbolsAt, symbolsLength, 2, symbolSize);  // the dynamic symbols
    section(3, stringsAt, strings.size(), 0, 0);           // their names
    return out;
}

std::string Write(const testkit::TempDir& dir, const std::string& name, const std::string& bytes) {
    const std::string path = dir.Path(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

plat::ExportAnswer Answer(const std::string& path) { return plat::ExportsAnyOf(path, kEntries); }

}  // namespace

TEST(ElfExports, DefinedGlobalOrWeakNamesCountInEveryClassAndOrder) {
    using plat::ExportAnswer;
    const struct {
        std::vector<Symbol> symbols;
        ExportAnswer answer;
    } cases[] = {
        {{{"helper", 1, true}, {"Main", 1, true}}, ExportAnswer::Exports},
        {{{"VSTPluginMain", 2, true}}, ExportAnswer::Exports},
        {{{"main", 1, false}, {"helper", 1, true}}, ExportAnswer::DoesNotExport},  // used, not defined
        {{{"VSTPluginMain", 0, true}}, ExportAnswer::DoesNotExport},                // local
        {{{"mainly", 1, true}, {"mai", 1, true}}, ExportAnswer::DoesNotExport},
        {{}, ExportAnswer::DoesNotExport},
    };
    testkit::TempDir dir;
    for (bool wide : {false, true})
        for (bool big : {false, true})
            for (std::size_t k = 0; k < std::size(cases); ++k) {
                SCOPED_TRACE(std::string(wide ? "64" : "32") + (big ? " big" : " little") + " case " +
                             std::to_string(k));
                EXPECT_EQ(Answer(Write(dir, "lib.so", MakeElf(wide, big, cases[k].symbols))), cases[k].answer);
            }
}

TEST(ElfExports, WhatCannotBeReadIsUnknown) {
    testkit::TempDir dir;
    const std::string whole = MakeElf(true, false, {{"main", 1, true}});
    ASSERT_EQ(Answer(Write(dir, "whole.so", whole)), plat::ExportAnswer::Exports);
    const std::string cases[] = {
        "",
        "not a library",
        whole.substr(0, 64),                  // the header alone
        whole.substr(0, whole.size() - 100),  // the section headers cut off
        MakeElf(true, false, {{"main", 1, true}}).replace(4, 1, "\x07"),  // no class known
    };
    for (const std::string& bytes : cases) EXPECT_EQ(Answer(Write(dir, "cut.so", bytes)), plat::ExportAnswer::Unknown);
    EXPECT_EQ(Answer(dir.Path("missing.so")), plat::ExportAnswer::Unknown);
    EXPECT_EQ(Answer(dir.str()), plat::ExportAnswer::Unknown) << "a folder";
}

TEST(ElfExports, TheTestPlugins) {
    const std::string built = SW_TEST_VST_DIR;
    for (const char* variant : {"effect", "capitalmain", "pluginmain"})
        EXPECT_EQ(Answer(built + "/tv_" + variant + ".so"), plat::ExportAnswer::Exports) << variant;
    EXPECT_EQ(Answer(built + "/tv_noentry.so"), plat::ExportAnswer::DoesNotExport);
}

// The system's ELF reader is the judge: a library exports an entry point
// when readelf lists one of the names as a defined global or weak symbol.
TEST(ElfExports, AgreesWithReadelfOnEveryInstalledLibrary) {
    std::vector<std::string> libraries;
    for (const char* folder : {"/usr/lib/vst", "/usr/lib/lxvst", "/usr/local/lib/vst", "/usr/local/lib/lxvst"}) {
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            if (it->is_regular_file() && it->path().extension() == ".so") libraries.push_back(it->path().string());
    }
    if (libraries.empty()) GTEST_SKIP() << "no plug-in library is installed";
    ASSERT_EQ(std::system("command -v readelf >/dev/null"), 0) << "readelf comes with the compiler";
    const std::set<std::string> names(std::begin(kEntries), std::end(kEntries));
    // One run for them all; each file's table follows a line "File: <path>".
    std::string command = "readelf --dyn-syms -W";
    for (const std::string& path : libraries) command += " '" + path + "'";
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::map<std::string, bool> exports;
    std::string file;
    char line[4096];
    while (fgets(line, sizeof line, pipe)) {
        std::string text(line);
        if (text.rfind("File: ", 0) == 0) {
            file = text.substr(6, text.find_last_not_of("\n") - 5);
            exports[file] = false;
            continue;
        }
        // Num: Value Size Type Bind Vis Ndx Name[@version]
        std::istringstream fields(text);
        std::string num, value, size, type, bind, vis, ndx, name;
        if (!(fields >> num >> value >> size >> type >> bind >> vis >> ndx >> name)) continue;
        name = name.substr(0, name.find('@'));
        if (ndx != "UND" && (bind == "GLOBAL" || bind == "WEAK" || bind == "UNIQUE") && names.count(name))
            exports[file] = true;
    }
    pclose(pipe);
    int exporting = 0;
    for (const std::string& path : libraries) {
        ASSERT_TRUE(exports.count(path)) << path << ": readelf said nothing";
        exporting += exports[path];
        EXPECT_EQ(Answer(path), exports[path] ? plat::ExportAnswer::Exports : plat::ExportAnswer::DoesNotExport)
            << path;
    }
    std::cout << libraries.size() << " libraries, " << exporting << " with an entry point\n";
}
