// What reading a deck's structure costs the helper before LibreOffice sees the deck: for each
// file given, whether it holds no slide and whether it looks encrypted, the time taken and the
// peak of memory it took (the process's high-water mark above what it held before; run one
// file a process for a figure per file). bench/run sniff runs it on crafted compound files and
// on the corpus.
#include <chrono>
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>

#include "office/DeckContents.h"

namespace {

// A line of /proc/self/status in kB ("VmHWM", "VmRSS").
long statusKb(const std::string& key) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(key + ":", 0) == 0)
            return std::stol(line.substr(key.size() + 1));
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    const long before = statusKb("VmRSS");
    for (int i = 1; i < argc; ++i) {
        const auto start = std::chrono::steady_clock::now();
        std::string verdict;
        try {
            verdict = std::string(dw::office::holdsNoSlides(argv[i]) ? "no slides"
                                                                     : "slides or cannot tell") +
                      (dw::office::looksEncrypted(argv[i]) ? ", encrypted" : "");
        } catch (const std::exception& e) {
            verdict = std::string("threw: ") + e.what();
        }
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        std::printf("%s: %s; %.1f ms, peak %ld kB above the start\n", argv[i], verdict.c_str(), ms,
                    statusKb("VmHWM") - before);
    }
    return 0;
}
