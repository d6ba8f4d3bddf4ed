/*
 * Steps through RIFF chunks by absolute offsets, so callers may read or seek between calls of
 * Next.
 */
#include "platform/files/RiffWalker.h"

#include <algorithm>

namespace plat {

bool RiffWalker::Begin(const char* form) {
    fileSize_ = f_.Size();
    char id[4];
    if (!f_.Seek(0) || !f_.ReadId(id) || std::memcmp(id, "RIFF", 4) != 0) return false;
    if (!f_.ReadU32(riffSize_) || !f_.ReadId(id) || std::memcmp(id, form, 4) != 0) return false;
    next_ = 12;
    return true;
}

bool RiffWalker::Next(RiffChunk& c) {
    if (next_ + 8 > fileSize_) return false;
    if (!f_.Seek(next_) || !f_.ReadId(c.id) || !f_.ReadU32(c.size)) return false;
    c.headerOffset = next_;
    c.dataOffset = next_ + 8;
    c.available = std::min<std::uint64_t>(c.size, fileSize_ - c.dataOffset);
    // The stated size and pad byte set the step: 5 bytes of data at 20 lead to 26.
    next_ = c.End();
    return true;
}

}  // namespace plat
