/*
 * Parses a RIFF "AVI " image held in memory into top-row-first frames, writes such frames back
 * out, and counts through a range of frame numbers. Reading has two stages: a recursive walk over
 * the chunks gathers the format and the places of the frame data, and pixels are decoded once the
 * size limits have passed. Writing fills one growing buffer and patches each chunk's size when the
 * chunk ends, so chunks must be closed innermost first. Playback keeps frame numbers and no
 * pixels.
 */
#include "controls/AviClip.h"

#include <cstring>

namespace kw {
namespace {
constexpr int kMaxSide = 4096;
// Four frames of 4096 x 4096 reach this limit exactly and still pass.
constexpr std::uint64_t kMaxPixels = 64u * 1024u * 1024u;  // over all frames

// Little-endian. A field cut off by the end of the data reads as 0, so a caller that must tell the
// two apart checks the size first.
std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at) {
    if (at + 4 > b.size()) return 0;
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}
std::uint16_t U16(std::span<const std::uint8_t> b, std::size_t at) {
    if (at + 2 > b.size()) return 0;
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}
bool Id(std::span<const std::uint8_t> b, std::size_t at, const char* id) {
    return at + 4 <= b.size() && std::memcmp(b.data() + at, id, 4) == 0;
}

// Taken from the first video stream's format. The sign of the stored height moves into bottomUp,
// and the palette is filled for 8-bit frames alone.
struct Format {
    int width = 0, height = 0, bits = 0;
    bool bottomUp = true;
    std::vector<std::uint32_t> palette;
};

// Calls f(id, data) for every chunk in [begin, end), entering LISTs of the
// kinds asked for.
template <typename F>
bool Walk(std::span<const std::uint8_t> b, std::size_t begin, std::size_t end, F&& f) {
    std::size_t at = begin;
    // Fewer than 8 bytes left cannot hold a chunk header and are ignored.
    while (at + 8 <= end) {
        std::uint32_t size = U32(b, at + 4);
        std::size_t data = at + 8;
        // Comparing with what is left, instead of adding size to data, cannot wrap: the loop
        // condition guarantees data <= end.
        if (size > end - data) return false;  // a chunk that claims more than is there
        if (!f(at, data, static_cast<std::size_t>(size))) return false;
        // Chunks start at even distances, so an odd size is followed by a pad byte it does not
        // count: 5 bytes of data at 20 put the next chunk at 26.
        at = data + size + (size & 1u);
    }
    return true;
}

bool DecodeFrame(std::span<const std::uint8_t> src, const Format& fmt, std::vector<std::uint32_t>& out) {
    int bpp = fmt.bits / 8;
    // Rows are padded to whole 4-byte units: 5 pixels of 24 bits are 15 bytes and take 16.
    std::size_t stride = (static_cast<std::size_t>(fmt.width) * fmt.bits + 31) / 32 * 4;
    if (src.size() < stride * static_cast<std::size_t>(fmt.height)) return false;
    out.assign(static_cast<std::size_t>(fmt.width) * fmt.height, 0);
    for (int y = 0; y < fmt.height; ++y) {
        const std::uint8_t* row = src.data() + stride * static_cast<std::size_t>(fmt.bottomUp ? fmt.height - 1 - y : y);
        for (int x = 0; x < fmt.width; ++x) {
            std::uint32_t px;
            if (fmt.bits == 8) {
                std::uint8_t i = row[x];
                // One index beyond the palette rejects the frame, and with it the whole clip.
                if (i >= fmt.palette.size()) return false;
                px = fmt.palette[i];
            } else {
                const std::uint8_t* p = row + static_cast<std::size_t>(x) * bpp;
                // Stored as blue, green, red; the fourth byte of a 32-bit pixel is ignored.
                px = std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
            }
            out[static_cast<std::size_t>(y) * fmt.width + x] = px;
        }
    }
    return true;
}
}  // namespace

std::optional<AviClip> ReadAviClip(std::span<const std::uint8_t> b) {
    if (b.size() < 12 || !Id(b, 0, "RIFF") || !Id(b, 8, "AVI ")) return std::nullopt;
    // The RIFF size counts from byte 8. Bytes after it are ignored, and a size larger than the
    // data is cut to what is there.
    std::size_t end = std::min<std::size_t>(b.size(), 8 + static_cast<std::size_t>(U32(b, 4)));
    AviClip clip;
    Format fmt;
    bool haveHeader = false, haveFormat = false, video = false, ok = true;
    std::vector<std::pair<std::size_t, std::size_t>> frameChunks;

    // A lambda cannot name itself, so it is handed in as self to recurse into lists. An
    // unsupported format only clears ok; false is left for broken chunk structure.
    auto inner = [&](auto& self, std::size_t at, std::size_t data, std::size_t size) -> bool {
        if (Id(b, at, "LIST")) {
            if (size < 4) return true;
            if (Id(b, data, "hdrl") || Id(b, data, "strl") || Id(b, data, "movi") || Id(b, data, "rec "))
                return Walk(b, data + 4, data + size,
                            [&](std::size_t a, std::size_t d, std::size_t s) { return self(self, a, d, s); });
            return true;
        }
        if (Id(b, at, "avih") && size >= 40) {
            clip.microSecPerFrame = U32(b, data);
            clip.totalFrames = U32(b, data + 16);
            clip.width = static_cast<int>(U32(b, data + 32));
            clip.height = static_cast<int>(U32(b, data + 36));
            haveHeader = true;
        } else if (Id(b, at, "strh") && size >= 4) {
            // Holds for the strf that follows in the same stream list, so an audio stream's format
            // is not taken for a picture format.
            video = Id(b, data, "vids");
        } else if (Id(b, at, "strf") && video && !haveFormat && size >= 40) {
            auto w = static_cast<std::int32_t>(U32(b, data + 4));
            auto h = static_cast<std::int32_t>(U32(b, data + 8));
            fmt.bits = U16(b, data + 14);
            std::uint32_t compression = U32(b, data + 16), used = U32(b, data + 32);
            fmt.width = w;
            fmt.bottomUp = h > 0;
            fmt.height = h < 0 ? -h : h;
            if (compression != 0 || !(fmt.bits == 8 || fmt.bits == 24 || fmt.bits == 32)) ok = false;
            if (fmt.bits == 8) {
                // A count of 0 stands for the full 256 colours. With a 40-byte header the chunk
                // must then hold at least 40 + 1024 bytes.
                std::size_t n = used ? used : 256;
                std::size_t headerSize = U32(b, data);
                if (n > 256 || headerSize + n * 4 > size) {
                    ok = false;
                } else {
                    // An entry is blue, green, red and a spare byte, so the little-endian read
                    // already gives 0xRRGGBB once the top byte is masked off.
                    for (std::size_t i = 0; i < n; ++i) fmt.palette.push_back(U32(b, data + headerSize + i * 4) & 0xFFFFFFu);
                }
            }
            haveFormat = true;
        } else if (size > 0 && at + 4 <= b.size() && (b[at + 2] == 'd') && (b[at + 3] == 'b' || b[at + 3] == 'c')) {
            frameChunks.emplace_back(data, size);
        }
        return true;
    };
    if (!Walk(b, 12, end, [&](std::size_t a, std::size_t d, std::size_t s) { return inner(inner, a, d, s); }))
        return std::nullopt;
    if (!ok || !haveHeader || !haveFormat) return std::nullopt;
    if (fmt.width <= 0 || fmt.height <= 0 || fmt.width > kMaxSide || fmt.height > kMaxSide) return std::nullopt;
    // The header may state more frames than were found, or fewer; the smaller number is decoded.
    // totalFrames keeps the stated number, so use frames.size() to index.
    std::size_t count = std::min<std::size_t>(frameChunks.size(), clip.totalFrames);
    if (count == 0 || count * static_cast<std::uint64_t>(fmt.width) * fmt.height > kMaxPixels) return std::nullopt;
    // The stream format decides how pixels are laid out, so its size replaces the main header's.
    clip.width = fmt.width;
    clip.height = fmt.height;
    for (std::size_t i = 0; i < count; ++i) {
        std::vector<std::uint32_t> px;
        if (!DecodeFrame(b.subspan(frameChunks[i].first, frameChunks[i].second), fmt, px)) return std::nullopt;
        clip.frames.push_back(std::move(px));
    }
    return clip;
}

namespace {
struct Writer {
    std::vector<std::uint8_t> out;
    void U32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void U16(std::uint16_t v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    void Id(const char* id) { out.insert(out.end(), id, id + 4); }
    // Starts a chunk; returns where its size goes.
    std::size_t Begin(const char* id) {
        Id(id);
        std::size_t at = out.size();
        U32(0);
        return at;
    }
    // sizeAt is what Begin returned. The pad byte is left out of this chunk's own size but counted
    // by the enclosing one, which is how Walk steps over it.
    void End(std::size_t sizeAt) {
        auto size = static_cast<std::uint32_t>(out.size() - sizeAt - 4);
        for (int i = 0; i < 4; ++i) out[sizeAt + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(size >> (8 * i));
        if (size & 1u) out.push_back(0);
    }
};
}  // namespace

std::vector<std::uint8_t> WriteAviClip(const std::vector<std::vector<std::uint32_t>>& frames, int width, int height,
                                       std::uint32_t usPerFrame) {
    Writer w;
    std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    auto frameBytes = static_cast<std::uint32_t>(stride * static_cast<std::size_t>(height));
    auto n = static_cast<std::uint32_t>(frames.size());
    std::size_t riff = w.Begin("RIFF");
    w.Id("AVI ");
    std::size_t hdrl = w.Begin("LIST");
    w.Id("hdrl");
    std::size_t avih = w.Begin("avih");
    w.U32(usPerFrame);
    // Bytes per second, multiplied in 64 bits because the product outgrows 32: 24576 bytes at
    // 83333 microseconds give 294913.
    w.U32(usPerFrame ? static_cast<std::uint32_t>(std::uint64_t(frameBytes) * 1000000u / usPerFrame) : 0);
    w.U32(0);      // padding granularity
    w.U32(0x10);   // has an index
    w.U32(n);      // total frames
    w.U32(0);      // initial frames
    w.U32(1);      // streams
    w.U32(frameBytes);
    w.U32(static_cast<std::uint32_t>(width));
    w.U32(static_cast<std::uint32_t>(height));
    // Four reserved fields bring the header to its standard 56 bytes.
    for (int i = 0; i < 4; ++i) w.U32(0);
    w.End(avih);
    std::size_t strl = w.Begin("LIST");
    w.Id("strl");
    std::size_t strh = w.Begin("strh");
    w.Id("vids");
    w.Id("DIB ");
    w.U32(0);             // flags
    w.U16(0);             // priority
    w.U16(0);             // language
    w.U32(0);             // initial frames
    w.U32(usPerFrame);    // scale
    w.U32(1000000);       // rate: frames per second = rate / scale
    w.U32(0);             // start
    w.U32(n);             // length
    w.U32(frameBytes);    // suggested buffer size
    w.U32(0xFFFFFFFFu);   // quality
    w.U32(0);             // sample size
    // The frame rectangle: left, top, right, bottom.
    w.U16(0);
    w.U16(0);
    w.U16(static_cast<std::uint16_t>(width));
    w.U16(static_cast<std::uint16_t>(height));
    w.End(strh);
    std::size_t strf = w.Begin("strf");
    w.U32(40);
    w.U32(static_cast<std::uint32_t>(width));
    w.U32(static_cast<std::uint32_t>(height));  // bottom row first
    w.U16(1);
    w.U16(24);
    w.U32(0);  // uncompressed
    w.U32(frameBytes);
    w.U32(0);
    w.U32(0);
    w.U32(0);
    w.U32(0);
    w.End(strf);
    w.End(strl);
    w.End(hdrl);
    std::size_t movi = w.Begin("LIST");
    w.Id("movi");
    std::vector<std::uint32_t> offsets;
    for (const auto& f : frames) {
        // Index offsets count from the "movi" id, so the first frame is at 4. Taken before Begin,
        // so that it points at the chunk's id and not its data.
        offsets.push_back(static_cast<std::uint32_t>(w.out.size() - movi - 4));
        std::size_t c = w.Begin("00db");
        for (int y = height - 1; y >= 0; --y) {
            for (int x = 0; x < width; ++x) {
                std::uint32_t px = f[static_cast<std::size_t>(y) * width + x];
                w.out.push_back(static_cast<std::uint8_t>(px));
                w.out.push_back(static_cast<std::uint8_t>(px >> 8));
                w.out.push_back(static_cast<std::uint8_t>(px >> 16));
            }
            for (std::size_t p = static_cast<std::size_t>(width) * 3; p < stride; ++p) w.out.push_back(0);
        }
        w.End(c);
    }
    w.End(movi);
    // ReadAviClip passes over this index, as it finds the frames by walking.
    std::size_t idx = w.Begin("idx1");
    for (std::uint32_t off : offsets) {
        w.Id("00db");
        w.U32(0x10);  // a key frame
        w.U32(off);
        w.U32(frameBytes);
    }
    w.End(idx);
    w.End(riff);
    // A member of a local is not moved implicitly; without the move the whole buffer would be
    // copied.
    return std::move(w.out);
}

// The first frame shows at once, before any Step. Play(0, 2, 2) shows 0 1 2 0 1 2, and the sixth
// Step returns true.
void ClipPlayback::Play(int from, int to, int count) {
    from_ = from;
    to_ = to;
    count_ = count;
    done_ = 0;
    frame_ = from;
    running_ = true;
}

// A play halted here is never reported as ended, since Step returns false while not running.
void ClipPlayback::Show(int frame) {
    frame_ = frame;
    running_ = false;
}

bool ClipPlayback::Step() {
    if (!running_) return false;
    if (frame_ < to_) {
        ++frame_;
        return false;
    }
    ++done_;
    if (count_ <= 0 || done_ < count_) {
        frame_ = from_;
        return false;
    }
    // frame_ is left alone, so the last frame stays visible.
    running_ = false;
    return true;
}

}  // namespace kw
