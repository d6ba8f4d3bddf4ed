// Reading a library's exported functions and its kind from its file, without
// loading it: small ELF files of both classes and byte orders made here,
// files that are no library, are cut short or are made to mislead, the test
// plug-ins, and every installed plug-in library, whose answers must agree
// with the system's own ELF reader.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/plugin/ElfExports.h"
#include "tests/TempDir.h"
#include "tests/platform/ElfFiles.h"

namespace {

using elftest::MakeElf;
using elftest::Symbol;

const char* const kEntries[] = {"main", "Main", "VSTPluginMain"};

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

// A library whose section headers were stripped loads all the same: its
// dynamic symbols are read through its dynamic segment, whose entries give the
// addresses of the symbols and their names and the hash table that counts
// them (the classic table, or the GNU one the system's linker makes), in every
// class and byte order; and so are the test plug-ins stripped so.
TEST(ElfExports, WithoutSectionHeadersTheDynamicSegmentIsRead) {
    using plat::ExportAnswer;
    using Hash = elftest::SegmentsOnly::Hash;
    const struct {
        std::vector<Symbol> symbols;
        ExportAnswer answer;
    } cases[] = {
        {{{"helper", 1, true}, {"Main", 1, true}, {"other", 1, true}}, ExportAnswer::Exports},
        {{{"VSTPluginMain", 2, true}}, ExportAnswer::Exports},
        {{{"main", 1, false}, {"helper", 1, true}}, ExportAnswer::DoesNotExport},  // used, not defined
        {{{"main", 0, true}}, ExportAnswer::DoesNotExport},                        // local
        {{}, ExportAnswer::DoesNotExport},
    };
    testkit::TempDir dir;
    for (Hash hash : {Hash::Classic, Hash::Gnu})
        for (bool wide : {false, true})
            for (bool big : {false, true})
                for (std::size_t k = 0; k < std::size(cases); ++k) {
                    SCOPED_TRACE(std::string(hash == Hash::Gnu ? "GNU hash, " : "classic hash, ") +
                                 (wide ? "64" : "32") + (big ? " big" : " little") + " case " + std::to_string(k));
                    elftest::SegmentsOnly knobs;
                    knobs.hash = hash;
                    const std::string bytes = elftest::MakeElfWithoutSections(wide, big, cases[k].symbols, knobs);
                    EXPECT_EQ(Answer(Write(dir, "lib.so", bytes)), cases[k].answer);
                }

    const std::string built = SW_TEST_VST_DIR;
    const struct {
        const char* variant;
        ExportAnswer answer;
    } plugins[] = {{"effect", ExportAnswer::Exports},
                   {"capitalmain", ExportAnswer::Exports},
                   {"pluginmain", ExportAnswer::Exports},
                   {"noentry", ExportAnswer::DoesNotExport}};
    for (const auto& p : plugins) {
        SCOPED_TRACE(p.variant);
        const std::string whole = testkit::FileBytes(built + "/tv_" + p.variant + ".so");
        const std::string stripped = elftest::WithoutSectionHeaders(whole);
        ASSERT_LT(stripped.size(), whole.size()) << "the table that ended the file is gone";
        const std::string path = Write(dir, "stripped.so", stripped);
        EXPECT_EQ(Answer(path), p.answer);
        EXPECT_TRUE(plat::IsLoadableLibrary(path));
    }
}

// Such a library made to mislead: what cannot be read or counted within the
// bound is Unknown, and at once.
TEST(ElfExports, WithoutSectionHeadersHostileFilesAreUnknown) {
    using Hash = elftest::SegmentsOnly::Hash;
    const std::vector<Symbol> entry = {{"main", 1, true}};
    testkit::TempDir dir;
    auto knobs = [](auto set) {
        elftest::SegmentsOnly k;
        set(k);
        return k;
    };
    const struct {
        const char* what;
        elftest::SegmentsOnly knobs;
    } cases[] = {
        {"no hash table to count the symbols", knobs([](auto& k) { k.hash = Hash::None; })},
        {"symbols of 2^63 bytes each", knobs([](auto& k) { k.symbolSize = std::uint64_t(1) << 63; })},
        {"symbols of no size", knobs([](auto& k) { k.symbolSize = 0; })},
        {"symbols of one byte each", knobs([](auto& k) { k.symbolSize = 1; })},
        {"2^31 symbols claimed", knobs([](auto& k) {
             k.hash = Hash::Classic;
             k.claimedCount = std::uint64_t(1) << 31;
         })},
        {"a GNU hash chain that never ends", knobs([](auto& k) { k.chainEnds = false; })},
        {"symbols at an address nothing loads", knobs([](auto& k) { k.symbolsAddress = 0x100; })},
    };
    for (bool wide : {false, true})
        for (const auto& k : cases) {
            SCOPED_TRACE(std::string(wide ? "64: " : "32: ") + k.what);
            EXPECT_EQ(Answer(Write(dir, "hostile.so", elftest::MakeElfWithoutSections(wide, false, entry, k.knobs))),
                      plat::ExportAnswer::Unknown);
        }
    const std::string whole = elftest::MakeElfWithoutSections(true, false, entry);
    ASSERT_EQ(Answer(Write(dir, "whole.so", whole)), plat::ExportAnswer::Exports);
    EXPECT_EQ(Answer(Write(dir, "cut.so", whole.substr(0, 64))), plat::ExportAnswer::Unknown)
        << "the program headers cut off";
    EXPECT_EQ(Answer(Write(dir, "cut.so", whole.substr(0, whole.size() - 8))), plat::ExportAnswer::Unknown)
        << "the hash table cut short";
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

// Files made to mislead the reader: tables that claim more than a file can
// hold, counts and sizes that would overflow or never end a loop, and a pipe
// that blocks whoever opens it to read. Each is answered, and at once: what
// is read stays within the bound whatever the file claims.
TEST(ElfExports, HostileFilesAreAnsweredWithBoundedReads) {
    using elftest::Put;
    testkit::TempDir dir;
    const std::string whole = MakeElf(true, false, {{"main", 1, true}});
    const std::uint64_t sections = 0x40 + 1 + 5 + 2 * 24;  // header, the names, the symbols
    auto changed = [&](std::size_t offset, std::uint64_t value, int width) {
        std::string bytes = whole;
        Put(bytes, offset, value, width, false);
        return bytes;
    };
    const std::size_t symbolsSection = sections + 64, countAt = 0x3C;
    ASSERT_EQ(whole.size(), sections + 3 * 64);
    ASSERT_EQ(Answer(Write(dir, "whole.so", whole)), plat::ExportAnswer::Exports);
    // Many sections: the count stands in the first section's size.
    std::string extended = changed(countAt, 0, 2);
    Put(extended, sections + 32, 3, 8, false);
    EXPECT_EQ(Answer(Write(dir, "extended.so", extended)), plat::ExportAnswer::Exports);

    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"2^40 sections", [&] {
             std::string b = changed(countAt, 0, 2);
             Put(b, sections + 32, std::uint64_t(1) << 40, 8, false);
             return b;
         }()},
        {"a symbol table of 2^62 bytes", changed(symbolsSection + 32, std::uint64_t(1) << 62, 8)},
        {"a symbol table at the end of the address space", changed(symbolsSection + 24, ~std::uint64_t(7), 8)},
        {"symbols of no size", changed(symbolsSection + 56, 0, 8)},
        {"names in a section that is not there", changed(symbolsSection + 40, 0xFFFF, 4)},
        {"the section table past the end", changed(0x28, whole.size() + 1, 8)},
        {"the section table at the end of the address space", changed(0x28, ~std::uint64_t(0), 8)},
    };
    for (const auto& k : cases) EXPECT_EQ(Answer(Write(dir, "hostile.so", k.bytes)), plat::ExportAnswer::Unknown) << k.what;

    // A gigabyte (sparse) that claims 2^24 sections, and one whose 65535
    // sections at its end hold no symbol table.
    for (const bool many : {true, false}) {
        SCOPED_TRACE(many ? "2^24 sections" : "65535 sections at the end");
        const std::uint64_t size = std::uint64_t(1) << 30;
        std::string head = many ? changed(countAt, 0, 2) : changed(countAt, 0xFFFF, 2);
        Put(head, 0x28, many ? sections : size - 0xFFFF * 64, 8, false);
        if (many) Put(head, sections + 32, std::uint64_t(1) << 24, 8, false);
        const std::string path = Write(dir, "huge.so", head);
        std::filesystem::resize_file(path, size);
        EXPECT_EQ(Answer(path), plat::ExportAnswer::Unknown);
        std::filesystem::remove(path);
    }

    // A pipe under a library's name: opening it to read would wait for a writer.
    const std::string pipe = dir.Path("pipe.so");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_EQ(Answer(pipe), plat::ExportAnswer::Unknown);
    EXPECT_FALSE(plat::IsLoadableLibrary(pipe));
}

// A library is loadable when it is a shared object of the program's own
// class, byte order and machine for the System V ABI or its GNU extensions;
// the program's identity is read here from its own file.
TEST(ElfExports, LoadableLibrariesAreTheProgramsOwnKind) {
    using elftest::Put;
    const elftest::Identity own = elftest::OwnIdentity();
    const std::vector<Symbol> entry = {{"main", 1, true}};
    const std::string native = elftest::NativeElf(entry);
    auto changed = [&](std::size_t offset, std::uint64_t value, int width) {
        std::string bytes = native;
        Put(bytes, offset, value, width, own.big);
        return bytes;
    };
    auto ofClass = [&](bool wide, bool big) {
        std::string bytes = MakeElf(wide, big, entry);
        Put(bytes, elftest::kMachineAt, own.machine, 2, big);
        return bytes;
    };
    const bool x86_64 = own.wide && !own.big && own.machine == elftest::kMachineX86_64;
    const struct {
        const char* what;
        std::string bytes;
        bool loadable;
    } cases[] = {
        {"the program's own kind", native, true},
        {"for the GNU ABI", changed(elftest::kAbiAt, 3, 1), true},
        {"for another system's ABI", changed(elftest::kAbiAt, 9, 1), false},
        {"another machine", changed(elftest::kMachineAt, elftest::ForeignMachine(), 2), false},
        {"the other class", ofClass(!own.wide, own.big), false},
        {"the other byte order", ofClass(own.wide, !own.big), false},
        {"the build for the other word size", elftest::OtherWordSizeElf(entry), false},
        {"a 32-bit x86 library", MakeElf(false, false, entry), !own.wide && !own.big && own.machine == 3},
        {"a 64-bit x86 library", MakeElf(true, false, entry), x86_64},
        {"an executable", changed(elftest::kTypeAt, 2, 2), false},
        {"an object file", changed(elftest::kTypeAt, 1, 2), false},
        {"the identity alone", native.substr(0, 16), false},
        {"text", "not a library at all, but long enough to hold a header", false},
        {"nothing", "", false},
    };
    testkit::TempDir dir;
    for (const auto& k : cases) EXPECT_EQ(plat::IsLoadableLibrary(Write(dir, "lib.so", k.bytes)), k.loadable) << k.what;
    EXPECT_EQ(Answer(Write(dir, "lib.so", native)), plat::ExportAnswer::Exports);
    for (const char* variant : {"effect", "noentry"})
        EXPECT_TRUE(plat::IsLoadableLibrary(std::string(SW_TEST_VST_DIR) + "/tv_" + variant + ".so")) << variant;
    EXPECT_FALSE(plat::IsLoadableLibrary(dir.Path("missing.so")));
    EXPECT_FALSE(plat::IsLoadableLibrary(dir.str())) << "a folder";
}

TEST(ElfExports, TheTestPlugins) {
    const std::string built = SW_TEST_VST_DIR;
    for (const char* variant : {"effect", "capitalmain", "pluginmain"})
        EXPECT_EQ(Answer(built + "/tv_" + variant + ".so"), plat::ExportAnswer::Exports) << variant;
    EXPECT_EQ(Answer(built + "/tv_noentry.so"), plat::ExportAnswer::DoesNotExport);
}

namespace {

// What readelf says of one file, asked about that file alone: whether its
// dynamic symbols define one of the entry names as a global or weak symbol,
// and whether its header is that of a shared object of the given identity
// (class, byte order, machine) for the System V or GNU ABI.
struct ReadelfView {
    bool read = false;  // readelf read the file
    bool exports = false;
    std::string identity;  // "<class> <data> <machine>"
    bool sharedForSystem = false;
};

// The view from readelf's output for one file ("-h --dyn-syms -W").
ReadelfView ParseReadelf(std::istream& out) {
    const std::set<std::string> names(std::begin(kEntries), std::end(kEntries));
    ReadelfView view;
    std::string elfClass, data, machine, type, abi;
    auto field = [](const std::string& line, const char* key, std::string& into) {
        const std::string prefix = std::string(key) + ":";
        const std::size_t at = line.find_first_not_of(' ');
        if (at == std::string::npos || line.compare(at, prefix.size(), prefix) != 0) return;
        const std::size_t value = line.find_first_not_of(' ', at + prefix.size());
        into = value == std::string::npos ? "" : line.substr(value);
    };
    for (std::string line; std::getline(out, line);) {
        field(line, "Class", elfClass);
        field(line, "Data", data);
        field(line, "Machine", machine);
        field(line, "Type", type);
        field(line, "OS/ABI", abi);
        // Num: Value Size Type Bind Vis Ndx Name[@version]
        std::istringstream fields(line);
        std::string num, value, size, kind, bind, vis, ndx, name;
        if (!(fields >> num >> value >> size >> kind >> bind >> vis >> ndx >> name)) continue;
        if (num.size() < 2 || num.back() != ':' || num.find_first_not_of("0123456789") != num.size() - 1) continue;
        name = name.substr(0, name.find('@'));
        if (ndx != "UND" && (bind == "GLOBAL" || bind == "WEAK" || bind == "UNIQUE") && names.count(name))
            view.exports = true;
    }
    view.read = !elfClass.empty();
    view.identity = elfClass + " " + data + " " + machine;
    view.sharedForSystem = type.rfind("DYN ", 0) == 0 && (abi == "UNIX - System V" || abi == "UNIX - GNU");
    return view;
}

ReadelfView Readelf(const std::string& path) {
    std::string quoted = "'";
    for (char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    FILE* pipe = popen(("readelf -h --dyn-syms -W " + quoted + "' 2>/dev/null").c_str(), "r");
    if (!pipe) return {};
    std::string text;
    char chunk[4096];
    for (std::size_t n; (n = fread(chunk, 1, sizeof chunk, pipe)) > 0;) text.append(chunk, n);
    pclose(pipe);
    std::istringstream in(text);
    return ParseReadelf(in);
}

}  // namespace

// The system's ELF reader is the judge, asked about each library on its own:
// a library exports an entry point when readelf lists one of the names as a
// defined global or weak symbol, and it is loadable when readelf shows it as
// a shared object of the test program's own class, byte order and machine.
// The test plug-ins are always there, so the comparison never lacks a
// library; the installed ones join them, however many there are.
TEST(ElfExports, AgreesWithReadelfOnEveryInstalledLibrary) {
    ASSERT_EQ(std::system("command -v readelf >/dev/null"), 0) << "readelf comes with the compiler";
    std::vector<std::string> libraries;
    int installed = 0;
    for (const char* folder :
         {SW_TEST_VST_DIR, "/usr/lib/vst", "/usr/lib/lxvst", "/usr/local/lib/vst", "/usr/local/lib/lxvst"}) {
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            if (it->is_regular_file() && it->path().extension() == ".so") {
                libraries.push_back(it->path().string());
                installed += folder != std::string(SW_TEST_VST_DIR);
            }
    }
    ASSERT_FALSE(libraries.empty()) << "the test plug-ins are built with the tests";
    const ReadelfView self = Readelf("/proc/self/exe");
    ASSERT_TRUE(self.read) << "readelf reads the test program";
    int exporting = 0;
    for (const std::string& path : libraries) {
        const ReadelfView view = Readelf(path);
        ASSERT_TRUE(view.read) << path << ": readelf said nothing";
        exporting += view.exports;
        EXPECT_EQ(Answer(path), view.exports ? plat::ExportAnswer::Exports : plat::ExportAnswer::DoesNotExport)
            << path;
        EXPECT_EQ(plat::IsLoadableLibrary(path), view.sharedForSystem && view.identity == self.identity) << path;
    }
    std::cout << libraries.size() << " libraries (" << installed << " installed), " << exporting
              << " with an entry point\n";
}

// The reading of readelf's output is that of one file, which is all it
// prints when it is given one: no "File:" line heads it.
TEST(ElfExports, ReadelfsOutputForOneFileIsRead) {
    std::istringstream out(
        "ELF Header:\n"
        "  Magic:   7f 45 4c 46 02 01 01 00 00 00 00 00 00 00 00 00 \n"
        "  Class:                             ELF64\n"
        "  Data:                              2's complement, little endian\n"
        "  OS/ABI:                            UNIX - System V\n"
        "  Type:                              DYN (Shared object file)\n"
        "  Machine:                           Advanced Micro Devices X86-64\n"
        "\n"
        "Symbol table '.dynsym' contains 4 entries:\n"
        "   Num:    Value          Size Type    Bind   Vis      Ndx Name\n"
        "     0: 0000000000000000     0 NOTYPE  LOCAL  DEFAULT  UND \n"
        "     1: 0000000000000000     0 FUNC    GLOBAL DEFAULT  UND main@GLIBC_2.2.5 (2)\n"
        "     2: 0000000000001120    42 FUNC    LOCAL  DEFAULT   12 Main\n"
        "     3: 0000000000001150    42 FUNC    WEAK   DEFAULT   12 VSTPluginMain\n");
    const ReadelfView view = ParseReadelf(out);
    EXPECT_TRUE(view.read);
    EXPECT_TRUE(view.exports) << "the weak, defined VSTPluginMain";
    EXPECT_TRUE(view.sharedForSystem);
    EXPECT_EQ(view.identity, "ELF64 2's complement, little endian Advanced Micro Devices X86-64");

    std::istringstream without(
        "  Class:                             ELF64\n"
        "     1: 0000000000000000     0 FUNC    GLOBAL DEFAULT  UND main\n"
        "     2: 0000000000001120    42 FUNC    LOCAL  DEFAULT   12 Main\n");
    EXPECT_FALSE(ParseReadelf(without).exports) << "used, or local: not exported";
    // And readelf prints that for one real library given alone.
    const ReadelfView effect = Readelf(std::string(SW_TEST_VST_DIR) + "/tv_effect.so");
    EXPECT_TRUE(effect.read && effect.exports);
    const ReadelfView core = Readelf(std::string(SW_TEST_VST_DIR) + "/tv_noentry.so");
    EXPECT_TRUE(core.read && !core.exports);
}
