#pragma once
// Written wave files as Python's wave module reads them: another reader than ours.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace testkit {

struct ReadBack {
    std::string header;  // "channels width rate frames"
    std::vector<std::int16_t> samples;
};

// Each (wave file, raw file) pair in one run of Python: the raw file, the test's own, takes
// the frames on their way back.
inline std::vector<ReadBack> ReadWithPython(const std::vector<std::pair<std::string, std::string>>& files) {
    std::string cmd =
        "python3 -c 'import wave,sys\n"
        "for wav, raw in zip(sys.argv[1::2], sys.argv[2::2]):\n"
        "    w=wave.open(wav)\n"
        "    print(w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes())\n"
        "    open(raw,\"wb\").write(w.readframes(w.getnframes()))'";
    for (const auto& [wav, raw] : files) cmd += " '" + wav + "' '" + raw + "'";
    cmd += " 2>&1";
    std::vector<ReadBack> r(files.size());
    if (FILE* f = popen(cmd.c_str(), "r")) {
        char buf[256];
        for (std::size_t k = 0; fgets(buf, sizeof buf, f);) {
            r[k].header += buf;
            if (std::strchr(buf, '\n') && k + 1 < r.size()) ++k;
        }
        pclose(f);
    }
    for (std::size_t k = 0; k < files.size(); ++k) {
        std::ifstream in(files[k].second, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        r[k].samples.resize(bytes.size() / 2);
        std::memcpy(r[k].samples.data(), bytes.data(), r[k].samples.size() * 2);
    }
    return r;
}

inline ReadBack ReadWithPython(const std::string& wav, const std::string& raw) {
    return ReadWithPython({{wav, raw}}).front();
}

}  // namespace testkit
