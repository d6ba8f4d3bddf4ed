#include "platform/plugin/ElfExports.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace plat {

namespace {

// The few numbers of the ELF format this reader needs.
constexpr unsigned char kClass32 = 1, kClass64 = 2;
constexpr unsigned char kLittleEndian = 1, kBigEndian = 2;
constexpr std::uint32_t kDynamicSymbols = 11;  // section type
constexpr unsigned kGlobal = 1, kWeak = 2, kUnique = 10;  // symbol bindings
// Tables past this are not a plug-in's: the answer is left open.
constexpr std::uint64_t kMaxTable = 64u << 20;

class File {
public:
    explicit File(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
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
    std::uint64_t At(const std::vector<unsigned char>& b, std::size_t offset, std::size_t width) const {
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < width; ++i) {
            const std::size_t k = big_ ? i : width - 1 - i;
            v = (v << 8) | b[offset + k];
        }
        return v;
    }

private:
    bool big_;
};

}  // namespace

ExportAnswer ExportsAnyOf(const std::string& path, std::span<const char* const> names) {
    const File file(path);
    std::vector<unsigned char> header;
    if (!file.Read(0, 64, header) || std::memcmp(header.data(), "\x7f" "ELF", 4) != 0) return ExportAnswer::Unknown;
    const unsigned char elfClass = header[4], order = header[5];
    if ((elfClass != kClass32 && elfClass != kClass64) || (order != kLittleEndian && order != kBigEndian))
        return ExportAnswer::Unknown;
    const bool wide = elfClass == kClass64;
    const Fields f(order == kBigEndian);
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
    std::vector<unsigned char> section;
    if (sectionCount == 0) {  // many sections: the count stands in the first one
        if (!file.Read(sectionsAt, sectionSize, section)) return ExportAnswer::Unknown;
        sectionCount = f.At(section, sizeAt, word);
    }
    auto readSection = [&](std::uint64_t index) {
        return index < sectionCount && file.Read(sectionsAt + index * sectionSize, sectionSize, section);
    };

    for (std::uint64_t s = 0; s < sectionCount; ++s) {
        if (!readSection(s)) return ExportAnswer::Unknown;
        if (f.At(section, typeAt, 4) != kDynamicSymbols) continue;
        const std::uint64_t symbolsAt = f.At(section, offsetAt, word), symbolsSize = f.At(section, sizeAt, word);
        const std::uint64_t symbolSize = f.At(section, entryAt, word);
        const std::uint64_t stringsIndex = f.At(section, linkAt, 4);
        const std::size_t minSymbol = wide ? 24 : 16;
        if (symbolSize < minSymbol || !readSection(stringsIndex)) return ExportAnswer::Unknown;
        std::vector<unsigned char> symbols, strings;
        if (!file.Read(symbolsAt, symbolsSize, symbols) ||
            !file.Read(f.At(section, offsetAt, word), f.At(section, sizeAt, word), strings))
            return ExportAnswer::Unknown;
        // Offsets of a symbol's fields.
        const std::size_t infoAt = wide ? 4 : 12, indexAt = wide ? 6 : 14;
        for (std::size_t at = 0; at + symbolSize <= symbols.size(); at += static_cast<std::size_t>(symbolSize)) {
            const unsigned binding = symbols[at + infoAt] >> 4;
            const bool defined = f.At(symbols, at + indexAt, 2) != 0;
            if (!defined || (binding != kGlobal && binding != kWeak && binding != kUnique)) continue;
            const std::uint64_t nameAt = f.At(symbols, at, 4);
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

}  // namespace plat
