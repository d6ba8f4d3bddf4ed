#pragma once
// Helpers for the I/O processor tests: a temporary folder, wave files written and read
// back byte by byte (independently of the program's own wave code), a source pipe
// that plays chosen values, and a way to hold a file thread up.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <condition_variable>
#include <mutex>

#include "core/engine/SWFileThread.h"
#include "core/signal/MGDynSigPipe.h"
#include "tests/TempDir.h"

namespace iokit {

using testkit::TempDir;

inline void PutU16(std::string& b, unsigned v) {
    b.push_back(char(v & 255));
    b.push_back(char(v >> 8 & 255));
}
inline void PutU32(std::string& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(char(v >> (8 * i) & 255));
}

// A 16-bit PCM wave file; `extra` is appended after the data chunk as a "LIST" chunk.
inline void WriteWave(const std::string& path, int channels, std::uint32_t rate, const std::vector<std::int16_t>& s,
                      const std::string& extra = {}) {
    std::string b = "RIFF";
    const std::uint32_t data = static_cast<std::uint32_t>(s.size() * 2);
    const std::uint32_t tail = extra.empty() ? 0 : static_cast<std::uint32_t>(8 + extra.size());
    PutU32(b, 36 + data + tail);
    b += "WAVEfmt ";
    PutU32(b, 16);
    PutU16(b, 1);
    PutU16(b, channels);
    PutU32(b, rate);
    PutU32(b, rate * channels * 2);
    PutU16(b, channels * 2);
    PutU16(b, 16);
    b += "data";
    PutU32(b, data);
    for (std::int16_t v : s) PutU16(b, static_cast<std::uint16_t>(v));
    if (!extra.empty()) {
        b += "LIST";
        PutU32(b, static_cast<std::uint32_t>(extra.size()));
        b += extra;
    }
    std::ofstream(path, std::ios::binary) << b;
}

struct WaveContent {
    bool ok = false;
    int channels = 0;
    std::uint32_t rate = 0;
    std::uint32_t riffSize = 0;
    std::uint32_t dataSize = 0;
    std::uint64_t fileSize = 0;
    std::vector<std::int16_t> samples;
};

inline WaveContent ReadWave(const std::string& path) {
    WaveContent w;
    std::ifstream in(path, std::ios::binary);
    std::string b{std::istreambuf_iterator<char>(in), {}};
    w.fileSize = b.size();
    auto u16 = [&](std::size_t at) { return unsigned(std::uint8_t(b[at])) | unsigned(std::uint8_t(b[at + 1])) << 8; };
    auto u32 = [&](std::size_t at) { return std::uint32_t(u16(at)) | std::uint32_t(u16(at + 2)) << 16; };
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return w;
    w.riffSize = u32(4);
    std::size_t at = 12;
    while (at + 8 <= b.size()) {
        const std::string id = b.substr(at, 4);
        const std::uint32_t size = u32(at + 4);
        if (id == "fmt ") {
            w.channels = static_cast<int>(u16(at + 10));
            w.rate = u32(at + 12);
        } else if (id == "data") {
            w.dataSize = size;
            for (std::size_t i = 0; i + 1 < size && at + 8 + i + 1 < b.size(); i += 2)
                w.samples.push_back(static_cast<std::int16_t>(u16(at + 8 + i)));
            w.ok = true;
            return w;
        }
        at += 8 + size + (size & 1);
    }
    return w;
}

// Plays what `fill` writes into its two outlets each block.
class SourcePipe : public MGDynSigPipe {
public:
    explicit SourcePipe(MGDynSigContext* context) : MGDynSigPipe(context, 0, 2) {}
    void Process() override {
        for (unsigned i = 0; i < MGBlockSize; ++i) {
            OutletSignal(0)[i] = left;
            OutletSignal(1)[i] = right;
        }
    }
    float left = 0.0f;
    float right = 0.0f;
};

// A client of a file thread that keeps the thread busy while held, so that the
// rings of the other clients can run dry or full. Attach the others first: while
// the thread is held, attaching waits for it.
class FileThreadBlocker : public SWFileClient {
public:
    explicit FileThreadBlocker(SWFileThread& thread) : thread_(thread) {}
    ~FileThreadBlocker() {
        Release();
        DetachFromFileThread();
    }
    // Returns once the thread is held.
    void Hold() {
        {
            std::lock_guard<std::mutex> g(m_);
            held_ = true;
        }
        thread_.Attach(*this);
        RequestFileWork();
        std::unique_lock<std::mutex> l(m_);
        cv_.wait(l, [this] { return holding_; });
    }
    void Release() {
        {
            std::lock_guard<std::mutex> g(m_);
            held_ = false;
        }
        cv_.notify_all();
    }

protected:
    void ServiceFiles() override {
        std::unique_lock<std::mutex> l(m_);
        holding_ = true;
        cv_.notify_all();
        cv_.wait(l, [this] { return !held_; });
        holding_ = false;
    }

private:
    SWFileThread& thread_;
    std::mutex m_;
    std::condition_variable cv_;
    bool held_ = false;
    bool holding_ = false;
};

}  // namespace iokit
