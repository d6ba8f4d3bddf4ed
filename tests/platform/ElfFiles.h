#pragma once
// Small ELF files made by the tests: a shared library of either class and
// byte order that holds nothing but a dynamic symbol table (found through its
// section headers, or through its dynamic segment alone), and the identity
// (class, byte order, machine) of the running test program, read from its
// own file, which a library must share to be loadable beside it.
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace elftest {

struct Symbol {
    std::string name;
    unsigned binding;  // 0 local, 1 global, 2 weak
    bool defined;
};

// Header fields, at their place in the file.
constexpr std::size_t kAbiAt = 7, kTypeAt = 16, kMachineAt = 18;
constexpr unsigned kMachine386 = 3, kMachineX86_64 = 62, kMachineAarch64 = 183;

// Writes value into bytes at offset, width bytes in the given byte order.
inline void Put(std::string& bytes, std::size_t offset, std::uint64_t value, int width, bool big) {
    for (int i = 0; i < width; ++i) bytes[offset + i] = char((value >> ((big ? width - 1 - i : i) * 8)) & 0xff);
}

// A shared library of the given class and byte order (the machine the x86
// one of that class) that holds nothing but a dynamic symbol table with
// these symbols.
inline std::string MakeElf(bool wide, bool big, const std::vector<Symbol>& symbols) {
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
    put(3, 2);                                          // a shared object
    put(wide ? kMachineX86_64 : kMachine386, 2);        // the machine
    put(1, 4);                                          // the version
    put(0, word);                                       // entry
    put(0, word);                                       // program headers
    put(sectionsAt, word);                              // section headers
    put(0, 4);                                          // flags
    put(headerSize, 2);                                 // header size
    put(0, 2);                                          // program header size
    put(0, 2);                                          // program header count
    put(sectionSize, 2);                                // section header size
    put(3, 2);                                          // section count
    put(0, 2);                                          // section names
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

// A library without section headers, as one whose section headers were
// stripped: its dynamic symbols are found as the loader finds them, through
// the dynamic segment, whose entries give the addresses of the symbols, their
// names and the hash table that tells how many symbols there are. One
// segment loads the whole file at kLoadAddress. The knobs make it mislead.
struct SegmentsOnly {
    enum class Hash { Classic, Gnu, None } hash = Hash::Gnu;
    std::optional<std::uint64_t> symbolSize;  // as the dynamic segment gives it; none: the true one
    std::uint64_t claimedCount = 0;           // symbols the classic table claims; 0: the true count
    bool chainEnds = true;                    // the GNU table's last chain is marked as ended
    std::uint64_t symbolsAddress = 0;         // where the symbols are said to be; 0: where they are
};
constexpr std::uint64_t kLoadAddress = 0x10000;

inline std::string MakeElfWithoutSections(bool wide, bool big, const std::vector<Symbol>& symbols,
                                          const SegmentsOnly& knobs = {}) {
    std::string out;
    auto put = [&](std::uint64_t v, int width) {
        for (int i = 0; i < width; ++i) out.push_back(char((v >> ((big ? width - 1 - i : i) * 8)) & 0xff));
    };
    const int word = wide ? 8 : 4, headerSize = wide ? 64 : 52, programSize = wide ? 56 : 32,
              symbolSize = wide ? 24 : 16;
    std::string strings(1, '\0');
    std::vector<std::uint64_t> nameAt;
    for (const Symbol& s : symbols) {
        nameAt.push_back(strings.size());
        strings += s.name + '\0';
    }
    const std::uint64_t count = symbols.size() + 1;  // the null symbol first
    const bool gnu = knobs.hash == SegmentsOnly::Hash::Gnu;
    const std::uint64_t hashSize = knobs.hash == SegmentsOnly::Hash::None ? 0
                                   : gnu ? 16 + std::uint64_t(word) + 4 + 4 * (count - 1)
                                         : 8 + 4 + 4 * count;
    // The hash table last, so that a chain that never ends runs to the end of the file.
    const std::uint64_t programsAt = headerSize, stringsAt = programsAt + 2 * programSize,
                        symbolsAt = stringsAt + strings.size(), dynamicAt = symbolsAt + count * symbolSize,
                        dynamicSize = 6 * 2 * std::uint64_t(word), hashAt = dynamicAt + dynamicSize,
                        fileSize = hashAt + hashSize;

    out = {'\x7f', 'E', 'L', 'F', char(wide ? 2 : 1), char(big ? 2 : 1), 1};
    out.resize(16, '\0');
    put(3, 2);                                    // a shared object
    put(wide ? kMachineX86_64 : kMachine386, 2);  // the machine
    put(1, 4);                                    // the version
    put(0, word);                                 // entry
    put(programsAt, word);                        // program headers
    put(0, word);                                 // no section headers
    put(0, 4);                                    // flags
    put(headerSize, 2);                           // header size
    put(programSize, 2);                          // program header size
    put(2, 2);                                    // program header count
    put(wide ? 64 : 40, 2);                       // section header size, as a stripped file keeps it
    put(0, 2);                                    // no sections
    put(0, 2);                                    // section names
    auto segment = [&](unsigned type, std::uint64_t offset, std::uint64_t size) {
        if (wide) {
            put(type, 4), put(6, 4), put(offset, 8), put(kLoadAddress + offset, 8), put(kLoadAddress + offset, 8);
            put(size, 8), put(size, 8), put(8, 8);
        } else {
            put(type, 4), put(offset, 4), put(kLoadAddress + offset, 4), put(kLoadAddress + offset, 4);
            put(size, 4), put(size, 4), put(6, 4), put(4, 4);
        }
    };
    segment(1, 0, fileSize);                // loaded: the whole file
    segment(2, dynamicAt, dynamicSize);     // the dynamic segment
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
    auto entry = [&](std::uint64_t tag, std::uint64_t value) { put(tag, word), put(value, word); };
    const bool none = knobs.hash == SegmentsOnly::Hash::None;
    entry(none ? 21 : gnu ? 0x6ffffef5 : 4, kLoadAddress + hashAt);  // the hash table (none: a debug entry)
    entry(5, kLoadAddress + stringsAt);
    entry(6, knobs.symbolsAddress ? knobs.symbolsAddress : kLoadAddress + symbolsAt);
    entry(10, strings.size());
    entry(11, knobs.symbolSize.value_or(symbolSize));
    entry(0, 0);
    if (gnu) {
        // One bucket holding every symbol after the null one, a Bloom filter
        // that lets every name through, and the chain of their hashes.
        put(1, 4), put(1, 4), put(1, 4), put(6, 4);
        put(~std::uint64_t(0), word);
        put(count > 1 ? 1 : 0, 4);
        for (std::size_t i = 0; i < symbols.size(); ++i) {
            std::uint32_t h = 5381;
            for (unsigned char c : symbols[i].name) h = h * 33 + c;
            const bool last = i + 1 == symbols.size();
            put((h & ~1u) | (last && knobs.chainEnds ? 1u : 0u), 4);
        }
    } else if (knobs.hash == SegmentsOnly::Hash::Classic) {
        // One bucket; the chains link every symbol to the one before it.
        put(1, 4), put(knobs.claimedCount ? knobs.claimedCount : count, 4);
        put(count - 1, 4);
        for (std::uint64_t i = 0; i < count; ++i) put(i == 0 ? 0 : i - 1, 4);
    }
    return out;
}

// The running program's own class, byte order and machine.
struct Identity {
    bool wide = false, big = false;
    unsigned machine = 0;
};

inline Identity OwnIdentity() {
    std::ifstream in("/proc/self/exe", std::ios::binary);
    unsigned char h[20] = {};
    in.read(reinterpret_cast<char*>(h), sizeof h);
    Identity id;
    id.wide = h[4] == 2;
    id.big = h[5] == 2;
    id.machine = id.big ? (h[18] << 8 | h[19]) : (h[19] << 8 | h[18]);
    return id;
}

// A library that exports main, made for the running program's class, byte
// order and machine: one it could load, as far as the file tells.
inline std::string NativeElf(const std::vector<Symbol>& symbols) {
    const Identity own = OwnIdentity();
    std::string bytes = MakeElf(own.wide, own.big, symbols);
    Put(bytes, kMachineAt, own.machine, 2, own.big);
    return bytes;
}

// The same library built for the other word size: beside a 64-bit x86
// program the 32-bit x86 build, and the other way round.
inline std::string OtherWordSizeElf(const std::vector<Symbol>& symbols) {
    const Identity own = OwnIdentity();
    std::string bytes = MakeElf(!own.wide, own.big, symbols);
    unsigned machine = own.machine;
    if (machine == kMachineX86_64) machine = kMachine386;
    else if (machine == kMachine386) machine = kMachineX86_64;
    Put(bytes, kMachineAt, machine, 2, own.big);
    return bytes;
}

// A library of the running program's own kind with its section headers
// stripped, as the loader still loads it: the header says there are none,
// and a table that ended the file is cut off.
inline std::string WithoutSectionHeaders(std::string bytes) {
    const Identity own = OwnIdentity();
    auto at = [&](std::size_t offset, int width) {
        std::uint64_t v = 0;
        for (int i = 0; i < width; ++i)
            v |= std::uint64_t(static_cast<unsigned char>(bytes[offset + i])) << ((own.big ? width - 1 - i : i) * 8);
        return v;
    };
    const std::size_t offsetAt = own.wide ? 0x28 : 0x20, countAt = own.wide ? 0x3C : 0x30;
    const std::uint64_t sections = at(offsetAt, own.wide ? 8 : 4);
    const std::uint64_t end = sections + at(countAt, 2) * at(countAt - 2, 2);
    Put(bytes, offsetAt, 0, own.wide ? 8 : 4, own.big);
    Put(bytes, countAt, 0, 2, own.big);      // no sections
    Put(bytes, countAt + 2, 0, 2, own.big);  // nor their names
    if (sections != 0 && end == bytes.size()) bytes.resize(sections);
    return bytes;
}

// A machine that is not the running program's.
inline unsigned ForeignMachine() {
    return OwnIdentity().machine == kMachineAarch64 ? kMachineX86_64 : kMachineAarch64;
}

}  // namespace elftest
