#include "platform/plugin/ElfExports.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

}  // namespace

ExportAnswer ExportsAnyOf(const std::string& path, std::span<const char* const> names) {
    const File file(path);
    std::vector<unsigned char> header;
    Identity id;
    if (!file.Read(0, 64, header) || !ReadIdentity(header.data(), id)) return ExportAnswer::Unknown;
    const bool wide = id.elfClass == kClass64;
    const Fields f(id.order == kBigEndian);
    const std::size_t word = wide ? 8 : 4;

    // Section headers: where, how large, how many.
    const std::uint64_t sectionsAt = f.At(header, wide ? 0x28 : 0x20, word);
    const std::uint64_t sectionSize = f.At(header, wide ? 0x3A : 0x2E, 2);
    std::uint64_t sectionCount = f.At(header, wide ? 0x3C : 0x30, 2);
    const std::size_t minSection = wide ? 64 : 40;
    if (sectionsAt == 0 || sectionSize < minSection) return ExportAnswer::Unknown;
    // Offsets of a section header's fields.
    const std::size_t typeAt = 4, offsetAt = wide ? 24 : 16, sizeAt = wide ? 32 : 20, linkAt = wide ? 40 : 24,
                      entryAt = wide ? 56 : 36;
    std::vector<unsigned char> sections;
    if (sectionCount == 0) {  // many sections: the count stands in the first one
        if (!file.Read(sectionsAt, sectionSize, sections)) return ExportAnswer::Unknown;
        sectionCount = f.At(sections, sizeAt, word);
    }
    // The whole table in one read, within the bound (which also keeps the
    // product from overflowing).
    if (sectionCount == 0 || sectionCount > kMaxTable / sectionSize ||
        !file.Read(sectionsAt, sectionCount * sectionSize, sections))
        return ExportAnswer::Unknown;
    auto section = [&](std::uint64_t index) { return static_cast<std::size_t>(index * sectionSize); };

    for (std::uint64_t s = 0; s < sectionCount; ++s) {
        const std::size_t at = section(s);
        if (f.At(sections, at + typeAt, 4) != kDynamicSymbols) continue;
        const std::uint64_t symbolSize = f.At(sections, at + entryAt, word);
        const std::uint64_t stringsIndex = f.At(sections, at + linkAt, 4);
        const std::size_t minSymbol = wide ? 24 : 16;
        if (symbolSize < minSymbol || stringsIndex >= sectionCount) return ExportAnswer::Unknown;
        const std::size_t stringsAt = section(stringsIndex);
        std::vector<unsigned char> symbols, strings;
        if (!file.Read(f.At(sections, at + offsetAt, word), f.At(sections, at + sizeAt, word), symbols) ||
            !file.Read(f.At(sections, stringsAt + offsetAt, word), f.At(sections, stringsAt + sizeAt, word), strings))
            return ExportAnswer::Unknown;
        // Offsets of a symbol's fields.
        const std::size_t infoAt = wide ? 4 : 12, indexAt = wide ? 6 : 14;
        for (std::size_t sym = 0; sym + symbolSize <= symbols.size(); sym += static_cast<std::size_t>(symbolSize)) {
            const unsigned binding = symbols[sym + infoAt] >> 4;
            const bool defined = f.At(symbols, sym + indexAt, 2) != 0;
            if (!defined || (binding != kGlobal && binding != kWeak && binding != kUnique)) continue;
            const std::uint64_t nameAt = f.At(symbols, sym, 4);
            if (nameAt >= strings.size()) continue;
            const char* start = reinterpret_cast<const char*>(strings.data() + nameAt);
            const std::string_view name(start, strnlen(start, strings.size() - static_cast<std::size_t>(nameAt)));
            for (const char* wanted : names)
                if (name == wanted) return ExportAnswer::Exports;
        }
        return ExportAnswer::DoesNotExport;
    }
    // A shared library always has a dynamic symbol table: this is something else.
    return ExportAnswer::Unknown;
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
