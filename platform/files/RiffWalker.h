#pragma once
// Walks the chunks of a RIFF file. Odd-sized chunks are followed by a pad
// byte; sizes that claim more than the file holds are cut to what is there.
#include <cstdint>
#include <cstring>

#include "platform/files/BinaryFile.h"

namespace plat {

struct RiffChunk {
    char id[4] = {0, 0, 0, 0};
    std::uint32_t size = 0;          // as the header states it
    std::uint64_t dataOffset = 0;    // first byte of the chunk's data
    std::uint64_t headerOffset = 0;  // the chunk id
    std::uint64_t available = 0;     // bytes of data really in the file (<= size)
    bool Is(const char* name) const { return std::memcmp(id, name, 4) == 0; }
    std::uint64_t End() const { return dataOffset + size + (size & 1u); }
};

class RiffWalker {
public:
    explicit RiffWalker(BinaryFile& f) : f_(f) {}
    // Checks "RIFF" <size> <form>; true when the form matches.
    bool Begin(const char* form);
    // The next chunk, positioned at its data; false at the end or on a broken header.
    bool Next(RiffChunk& c);
    std::uint32_t RiffSize() const { return riffSize_; }

private:
    BinaryFile& f_;
    std::uint64_t next_ = 0;
    std::uint64_t fileSize_ = 0;
    std::uint32_t riffSize_ = 0;
};

}  // namespace plat
