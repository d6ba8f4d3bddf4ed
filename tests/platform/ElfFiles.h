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

// Writes an ELF file of one class and byte order, field by field.
class ElfWriter {
public:
    ElfWriter(bool wide, bool big) : wide_(wide), big_(big) {}

    int Word() const { return wide_ ? 8 : 4; }
    int HeaderSize() const { return wide_ ? 64 : 52; }
    int SectionSize() const { return wide_ ? 64 : 40; }
    int ProgramSize() const { return wide_ ? 56 : 32; }
    int SymbolSize() const { return wide_ ? 24 : 16; }

    void Put(std::uint64_t v, int width) {
        for (int i = 0; i < width; ++i) out_.push_back(char((v >> ((big_ ? width - 1 - i : i) * 8)) & 0xff));
    }
    void Append(const std::string& bytes) { out_ += bytes; }
    // The header of a shared object for the x86 machine of this class.
    void Header(std::uint64_t programsAt, int programCount, std::uint64_t sectionsAt, int sectionCount) {
        out_ = {'\x7f', 'E', 'L', 'F', char(wide_ ? 2 : 1), char(big_ ? 2 : 1), 1};
        out_.resize(16, '\0');
        Put(3, 2);                                     // a shared object
        Put(wide_ ? kMachineX86_64 : kMachine386, 2);  // the machine
        Put(1, 4);                                     // the version
        Put(0, Word());                                // entry
        Put(programsAt, Word());                       // program headers
        Put(sectionsAt, Word());                       // section headers
        Put(0, 4);                                     // flags
        Put(HeaderSize(), 2);                          // header size
        Put(programCount ? ProgramSize() : 0, 2);      // program header size
        Put(programCount, 2);                          // program header count
        Put(SectionSize(), 2);                         // section header size (a stripped file keeps it)
        Put(sectionCount, 2);                          // section count
        Put(0, 2);                                     // section names
    }
    // The names of the symbols after an empty one, each ended by a zero.
    static std::string Names(const std::vector<Symbol>& symbols) {
        std::string names(1, '\0');
        for (const Symbol& s : symbols) names += s.name + '\0';
        return names;
    }
    // The null symbol, then the symbols, their names as Names lays them out.
    void Symbols(const std::vector<Symbol>& symbols) {
        auto symbol = [&](std::uint64_t name, unsigned info, unsigned section) {
            Put(name, 4);
            if (wide_) {
                Put(info, 1), Put(0, 1), Put(section, 2), Put(0, 8), Put(0, 8);
            } else {
                Put(0, 4), Put(0, 4), Put(info, 1), Put(0, 1), Put(section, 2);
            }
        };
        symbol(0, 0, 0);
        std::uint64_t nameAt = 1;
        for (const Symbol& s : symbols) {
            symbol(nameAt, (s.binding << 4) | 2, s.defined ? 7 : 0);
            nameAt += s.name.size() + 1;
        }
    }
    const std::string& Bytes() const { return out_; }

private:
    bool wide_, big_;
    std::string out_;
};

// A shared library of the given class and byte order (the machine the x86
// one of that class) that holds nothing but a dynamic symbol table with
// these symbols.
inline std::string MakeElf(bool wide, bool big, const std::vector<Symbol>& symbols) {
    ElfWriter w(wide, big);
    const std::string strings = ElfWriter::Names(symbols);
    const std::uint64_t stringsAt = w.HeaderSize(), symbolsAt = stringsAt + strings.size(),
                        symbolsLength = (symbols.size() + 1) * std::uint64_t(w.SymbolSize()),
                        sectionsAt = symbolsAt + symbolsLength;
    w.Header(0, 0, sectionsAt, 3);
    w.Append(strings);
    w.Symbols(symbols);
    const int word = w.Word();
    auto section = [&](unsigned type, std::uint64_t offset, std::uint64_t size, unsigned link, unsigned entry) {
        w.Put(0, 4), w.Put(type, 4), w.Put(0, word), w.Put(0, word), w.Put(offset, word), w.Put(size, word);
        w.Put(link, 4), w.Put(0, 4), w.Put(0, word), w.Put(entry, word);
    };
    section(0, 0, 0, 0, 0);
    section(11, symbolsAt, symbolsLength, 2, w.SymbolSize());  // the dynamic symbols
    section(3, stringsAt, strings.size(), 0, 0);               // their names
    return w.Bytes();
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
    ElfWriter w(wide, big);
    const int word = w.Word();
    const std::string strings = ElfWriter::Names(symbols);
    const std::uint64_t count = symbols.size() + 1;  // the null symbol first
    const bool gnu = knobs.hash == SegmentsOnly::Hash::Gnu, none = knobs.hash == SegmentsOnly::Hash::None;
    const std::uint64_t hashSize = none ? 0 : gnu ? 16 + std::uint64_t(word) + 4 + 4 * (count - 1) : 8 + 4 + 4 * count;
    // The hash table last, so that a chain that never ends runs to the end of the file.
    const std::uint64_t programsAt = w.HeaderSize(), stringsAt = programsAt + 2 * w.ProgramSize(),
                        symbolsAt = stringsAt + strings.size(), dynamicAt = symbolsAt + count * w.SymbolSize(),
                        dynamicSize = 6 * 2 * std::uint64_t(word), hashAt = dynamicAt + dynamicSize,
                        fileSize = hashAt + hashSize;
    w.Header(programsAt, 2, 0, 0);
    auto segment = [&](unsigned type, std::uint64_t offset, std::uint64_t size) {
        if (wide) {
            w.Put(type, 4), w.Put(6, 4), w.Put(offset, 8), w.Put(kLoadAddress + offset, 8);
            w.Put(kLoadAddress + offset, 8), w.Put(size, 8), w.Put(size, 8), w.Put(8, 8);
        } else {
            w.Put(type, 4), w.Put(offset, 4), w.Put(kLoadAddress + offset, 4), w.Put(kLoadAddress + offset, 4);
            w.Put(size, 4), w.Put(size, 4), w.Put(6, 4), w.Put(4, 4);
        }
    };
    segment(1, 0, fileSize);             // loaded: the whole file
    segment(2, dynamicAt, dynamicSize);  // the dynamic segment
    w.Append(strings);
    w.Symbols(symbols);
    auto entry = [&](std::uint64_t tag, std::uint64_t value) { w.Put(tag, word), w.Put(value, word); };
    entry(none ? 21 : gnu ? 0x6ffffef5 : 4, kLoadAddress + hashAt);  // the hash table (none: a debug entry)
    entry(5, kLoadAddress + stringsAt);
    entry(6, knobs.symbolsAddress ? knobs.symbolsAddress : kLoadAddress + symbolsAt);
    entry(10, strings.size());
    entry(11, knobs.symbolSize.value_or(w.SymbolSize()));
    entry(0, 0);
    if (gnu) {
        // One bucket holding every symbol after the null one, a Bloom filter
        // that lets every name through, and the chain of their hashes.
        w.Put(1, 4), w.Put(1, 4), w.Put(1, 4), w.Put(6, 4);
        w.Put(~std::uint64_t(0), word);
        w.Put(count > 1 ? 1 : 0, 4);
        for (std::size_t i = 0; i < symbols.size(); ++i) {
            std::uint32_t h = 5381;
            for (unsigned char c : symbols[i].name) h = h * 33 + c;
            const bool last = i + 1 == symbols.size();
            w.Put((h & ~1u) | (last && knobs.chainEnds ? 1u : 0u), 4);
        }
    } else if (!none) {
        // One bucket; the chains link every symbol to the one before it.
        w.Put(1, 4), w.Put(knobs.claimedCount ? knobs.claimedCount : count, 4);
        w.Put(count - 1, 4);
        for (std::uint64_t i = 0; i < count; ++i) w.Put(i == 0 ? 0 : i - 1, 4);
    }
    return w.Bytes();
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
