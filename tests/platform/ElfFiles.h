#pragma once
// Small ELF files made by the tests: a shared library of either class and
// byte order that holds nothing but a dynamic symbol table, and the identity
// (class, byte order, machine) of the running test program, read from its
// own file, which a library must share to be loadable beside it.
#include <cstdint>
#include <fstream>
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

// A machine that is not the running program's.
inline unsigned ForeignMachine() {
    return OwnIdentity().machine == kMachineAarch64 ? kMachineX86_64 : kMachineAarch64;
}

}  // namespace elftest
