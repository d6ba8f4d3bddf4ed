#include "platform/plugin/ElfExports.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

// The program's own ELF header, which the linker maps with the program: the
// class, byte order and machine a library must have to be loaded beside it.
extern "C" const unsigned char __ehdr_start[];

namespace plat {

namespace {

// The few numbers of the ELF format this reader needs.
constexpr unsigned char kClass32 = 1, kClass64 = 2;
constexpr unsigned char kLittleEndian = 1, kBigEndian = 2;
constexpr std::uint32_t kDynamicSymbols = 11;  // section type
constexpr unsigned kGlobal = 1, kWeak = 2, kUnique = 10;  // symbol bindings
// No table of a plug-in comes near this; past it the answer is left open,
// so a hostile or broken file costs a bounded read.
constexpr std::uint64_t kMaxTable = 64u << 20;

class File {
public:
    // Not blocking: a pipe or a device under a library's name must not stop
    // the scan. Only a regular file is read.
    explicit File(const std::string& path)
        : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)) {
        struct stat st {};
        if (fd_ >= 0 && ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode)) size_ = static_cast<std::uint64_t>(st.st_size);
    }
    ~File() {
        if (fd_ >= 0) ::close(fd_);
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    std::uint64_t Size() const { return size_; }
    // The bytes at offset, all of them or false.
    bool Read(std::uint64_t offset, std::uint64_t length, std::vector<unsigned char>& out) const {
        if (fd_ < 0 || length > kMaxTable || offset > size_ || length > size_ - offset) return false;
        out.resize(static_cast<std::size_t>(length));
        std::size_t done = 0;
        while (done < out.size()) {
            const ssize_t n = ::pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

private:
    int fd_;
    std::uint64_t size_ = 0;
};

// Unsigned numbers of 1, 2, 4 or 8 bytes in the file's byte order.
class Fields {
public:
    explicit Fields(bool big) : big_(big) {}
    std::uint64_t At(const unsigned char* b, std::size_t width) const {
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < width; ++i) v = (v << 8) | b[big_ ? i : width - 1 - i];
        return v;
    }
    std::uint64_t At(const std::vector<unsigned char>& b, std::size_t offset, std::size_t width) const {
        return At(b.data() + offset, width);
    }

private:
    bool big_;
};

// What the ELF header says about the file, read alike in both classes.
struct Identity {
    unsigned char elfClass = 0, order = 0, abi = 0;
    std::uint64_t type = 0, machine = 0;
};

// The identity in the first bytes of an ELF file; false for anything else.
bool ReadIdentity(const unsigned char* header, Identity& id) {
    if (std::memcmp(header, ELFMAG, SELFMAG) != 0) return false;
    id.elfClass = header[EI_CLASS];
    id.order = header[EI_DATA];
    id.abi = header[EI_OSABI];
    if ((id.elfClass != kClass32 && id.elfClass != kClass64) || (id.order != kLittleEndian && id.order != kBigEndian))
        return false;
    const Fields f(id.order == kBigEndian);
    id.type = f.At(header + 16, 2);
    id.machine = f.At(header + 18, 2);
    return true;
}

// A library's dynamic symbols as read from its file: the table, the size of
// one symbol in it, and the names the symbols point into.
struct DynamicSymbols {
    std::vector<unsigned char> symbols, strings;
    std::uint64_t symbolSize = 0;
};

// The dynamic symbols through the section headers, which stand at sectionsAt.
// False when they cannot be read.
bool ReadThroughSections(const File& file, const std::vector<unsigned char>& header, bool wide, const Fields& f,
                         std::uint64_t sectionsAt, DynamicSymbols& out) {
    const std::size_t word = wide ? 8 : 4;
    const std::uint64_t sectionSize = f.At(header, wide ? 0x3A : 0x2E, 2);
    std::uint64_t sectionCount = f.At(header, wide ? 0x3C : 0x30, 2);
    const std::size_t minSection = wide ? 64 : 40;
    if (sectionSize < minSection) return false;
    // Offsets of a section header's fields.
    const std::size_t typeAt = 4, offsetAt = wide ? 24 : 16, sizeAt = wide ? 32 : 20, linkAt = wide ? 40 : 24,
                      entryAt = wide ? 56 : 36;
    std::vector<unsigned char> sections;
    if (sectionCount == 0) {  // many sections: the count stands in the first one
        if (!file.Read(sectionsAt, sectionSize, sections)) return false;
        sectionCount = f.At(sections, sizeAt, word);
    }
    // The whole table in one read, within the bound (which also keeps the
    // product from overflowing).
    if (sectionCount == 0 || sectionCount > kMaxTable / sectionSize ||
        !file.Read(sectionsAt, sectionCount * sectionSize, sections))
        return false;
    auto section = [&](std::uint64_t index) { return static_cast<std::size_t>(index * sectionSize); };

    for (std::uint64_t s = 0; s < sectionCount; ++s) {
        const std::size_t at = section(s);
        if (f.At(sections, at + typeAt, 4) != kDynamicSymbols) continue;
        out.symbolSize = f.At(sections, at + entryAt, word);
        const std::uint64_t stringsIndex = f.At(sections, at + linkAt, 4);
        if (stringsIndex >= sectionCount) return false;
        const std::size_t stringsAt = section(stringsIndex);
        return file.Read(f.At(sections, at + offsetAt, word), f.At(sections, at + sizeAt, word), out.symbols) &&
               file.Read(f.At(sections, stringsAt + offsetAt, word), f.At(sections, stringsAt + sizeAt, word),
                         out.strings);
    }
    // A shared library always has a dynamic symbol table: this is something else.
    return false;
}

// A part of the file that the loader maps: where it is in the file, at which
// address, how many bytes of the file.
struct Segment {
    std::uint64_t offset = 0, address = 0, size = 0;
};

// How many symbols the dynamic symbol table holds, from the hash table that
// the loader looks names up in (the classic one at hashAt, else the GNU one at
// gnuHashAt; either 0 when missing). False when it cannot be told.
bool CountSymbols(const File& file, bool wide, const Fields& f, std::uint64_t hashAt, std::uint64_t gnuHashAt,
                  std::uint64_t& count) {
    std::vector<unsigned char> b;
    if (hashAt != 0) {
        // Buckets, then chains: one chain entry per symbol.
        if (!file.Read(hashAt, 8, b)) return false;
        count = f.At(b, 4, 4);
        return true;
    }
    if (gnuHashAt == 0 || !file.Read(gnuHashAt, 16, b)) return false;
    // Buckets, first hashed symbol, Bloom filter words and its shift; then the
    // buckets (the first symbol of each chain) and one chain entry per hashed
    // symbol, the last of a chain marked by its lowest bit.
    const std::uint64_t buckets = f.At(b, 0, 4), first = f.At(b, 4, 4), bloom = f.At(b, 8, 4);
    const std::uint64_t bucketsAt = gnuHashAt + 16 + bloom * (wide ? 8 : 4);
    if (!file.Read(bucketsAt, buckets * 4, b)) return false;
    std::uint64_t last = 0;
    for (std::uint64_t i = 0; i < buckets; ++i) last = std::max(last, f.At(b, static_cast<std::size_t>(i * 4), 4));
    if (last < first) {  // no symbol is hashed
        count = first;
        return true;
    }
    // The last chain runs to the table's last symbol; it is read a block at
    // a time, within the bound and the file.
    constexpr std::uint64_t kBlock = 4096;
    for (std::uint64_t at = bucketsAt + buckets * 4 + (last - first) * 4;
         at < file.Size() && at - bucketsAt < kMaxTable;) {
        const std::uint64_t n = std::min(kBlock, (file.Size() - at) & ~std::uint64_t(3));
        if (n == 0 || !file.Read(at, n, b)) return false;
        for (std::size_t i = 0; i < b.size(); i += 4, ++last)
            if (f.At(b, i, 4) & 1) {
                count = last + 1;
                return true;
            }
        at += n;
    }
    return false;
}

// The dynamic symbols through the dynamic segment, as the loader finds them,
// for a library whose section headers were stripped. False when they cannot
// be read.
bool ReadThroughSegments(const File& file, const std::vector<unsigned char>& header, bool wide, const Fields& f,
                         DynamicSymbols& out) {
    const std::size_t word = wide ? 8 : 4;
    const std::uint64_t programsAt = f.At(header, wide ? 0x20 : 0x1C, word);
    const std::uint64_t programSize = f.At(header, wide ? 0x36 : 0x2A, 2);
    const std::uint64_t programCount = f.At(header, wide ? 0x38 : 0x2C, 2);
    std::vector<unsigned char> programs;
    if (programsAt == 0 || programSize < (wide ? 56u : 32u) ||
        !file.Read(programsAt, programCount * programSize, programs))
        return false;
    // Offsets of a program header's fields.
    const std::size_t offsetAt = wide ? 8 : 4, addressAt = wide ? 16 : 8, sizeAt = wide ? 32 : 16;
    std::vector<Segment> loaded;
    Segment dynamic;
    bool haveDynamic = false;
    for (std::uint64_t i = 0; i < programCount; ++i) {
        const std::size_t at = static_cast<std::size_t>(i * programSize);
        const Segment s{f.At(programs, at + offsetAt, word), f.At(programs, at + addressAt, word),
                        f.At(programs, at + sizeAt, word)};
        const std::uint64_t type = f.At(programs, at, 4);
        if (type == PT_LOAD) loaded.push_back(s);
        else if (type == PT_DYNAMIC && !haveDynamic) dynamic = s, haveDynamic = true;
    }
    std::vector<unsigned char> entries;
    if (!haveDynamic || !file.Read(dynamic.offset, dynamic.size, entries)) return false;

    // The entries name addresses; the file offsets are those of the loaded
    // segments that hold them (0 when none does).
    auto inFile = [&](std::uint64_t address) -> std::uint64_t {
        for (const Segment& s : loaded)
            if (address >= s.address && address - s.address < s.size) return s.offset + (address - s.address);
        return 0;
    };
    std::uint64_t symbolsAt = 0, stringsAt = 0, stringsSize = 0, hashAt = 0, gnuHashAt = 0;
    for (std::size_t at = 0; at + 2 * word <= entries.size(); at += 2 * word) {
        const std::uint64_t tag = f.At(entries, at, word), value = f.At(entries, at + word, word);
        if (tag == DT_NULL) break;
        switch (tag) {
            case DT_SYMTAB: symbolsAt = inFile(value); break;
            case DT_STRTAB: stringsAt = inFile(value); break;
            case DT_STRSZ: stringsSize = value; break;
            case DT_SYMENT: out.symbolSize = value; break;
            case DT_HASH: hashAt = inFile(value); break;
            case DT_GNU_HASH: gnuHashAt = inFile(value); break;
            default: break;
        }
    }
    std::uint64_t count = 0;
    // The bound on the table also keeps the product from overflowing.
    return symbolsAt != 0 && stringsAt != 0 && out.symbolSize != 0 &&
           CountSymbols(file, wide, f, hashAt, gnuHashAt, count) && count <= kMaxTable / out.symbolSize &&
           file.Read(symbolsAt, count * out.symbolSize, out.symbols) && file.Read(stringsAt, stringsSize, out.strings);
}

// Whether the symbols define one of the names as a global or weak symbol.
bool DefinesAnyOf(const DynamicSymbols& table, bool wide, const Fields& f, std::span<const char* const> names) {
    // Offsets of a symbol's fields.
    const std::size_t infoAt = wide ? 4 : 12, indexAt = wide ? 6 : 14;
    const std::vector<unsigned char>& symbols = table.symbols;
    const std::vector<unsigned char>& strings = table.strings;
    const auto size = static_cast<std::size_t>(table.symbolSize);
    for (std::size_t sym = 0; sym + size <= symbols.size(); sym += size) {
        const unsigned binding = symbols[sym + infoAt] >> 4;
        const bool defined = f.At(symbols, sym + indexAt, 2) != 0;
        if (!defined || (binding != kGlobal && binding != kWeak && binding != kUnique)) continue;
        const std::uint64_t nameAt = f.At(symbols, sym, 4);
        if (nameAt >= strings.size()) continue;
        const char* start = reinterpret_cast<const char*>(strings.data() + nameAt);
        const std::string_view name(start, strnlen(start, strings.size() - static_cast<std::size_t>(nameAt)));
        for (const char* wanted : names)
            if (name == wanted) return true;
    }
    return false;
}

}  // namespace

ExportAnswer ExportsAnyOf(const std::string& path, std::span<const char* const> names) {
    const File file(path);
    std::vector<unsigned char> header;
    Identity id;
    if (!file.Read(0, 64, header) || !ReadIdentity(header.data(), id)) return ExportAnswer::Unknown;
    const bool wide = id.elfClass == kClass64;
    const Fields f(id.order == kBigEndian);
    const std::uint64_t sectionsAt = f.At(header, wide ? 0x28 : 0x20, wide ? 8 : 4);
    DynamicSymbols table;
    // Without section headers (stripped: the loader needs none) the loader's own way.
    const bool read = sectionsAt == 0 ? ReadThroughSegments(file, header, wide, f, table)
                                      : ReadThroughSections(file, header, wide, f, sectionsAt, table);
    if (!read || table.symbolSize < (wide ? 24u : 16u)) return ExportAnswer::Unknown;
    return DefinesAnyOf(table, wide, f, names) ? ExportAnswer::Exports : ExportAnswer::DoesNotExport;
}

bool IsLoadableLibrary(const std::string& path) {
    const File file(path);
    std::vector<unsigned char> header;
    Identity id, own;
    if (!file.Read(0, EI_NIDENT + 4, header) || !ReadIdentity(header.data(), id) || !ReadIdentity(__ehdr_start, own))
        return false;
    // The system's loader takes objects for the plain System V ABI or its
    // GNU extensions, and no other.
    const bool abi = id.abi == ELFOSABI_SYSV || id.abi == ELFOSABI_GNU;
    return abi && id.type == ET_DYN && id.elfClass == own.elfClass && id.order == own.order &&
           id.machine == own.machine;
}

}  // namespace plat
