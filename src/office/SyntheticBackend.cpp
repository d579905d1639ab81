#include "office/SyntheticBackend.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace dw::office {
namespace {

[[noreturn]] void crash() {
    kill(getpid(), SIGKILL);
    _exit(3);
}

[[noreturn]] void hang() {
    while (true)
        pause();
}

void delay(std::int64_t ms) {
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace

void SyntheticBackend::open(const std::string& path) {
    close();
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw BackendFailure("The file \"" + path + "\" could not be found.");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SyntheticDeckParse parsed = parseSyntheticDeck(text);
    const std::string name = std::filesystem::path(path).filename().string();
    if (!parsed.deck) {
        throw BackendFailure("The file \"" + name + "\" is not a presentation (" + parsed.error +
                             ").");
    }
    const SyntheticDeck& deck = *parsed.deck;
    delay(deck.delayOpenMs);
    if (deck.crashOpen)
        crash();
    if (deck.hangOpen)
        hang();
    if (deck.failOpen)
        throw BackendFailure(*deck.failOpen);
    deck_ = deck;
}

SlideExtent SyntheticBackend::extent(std::int64_t slide) {
    const SyntheticSlide s = deck_->slide(slide);
    return {s.width, s.height};
}

RenderedSlide SyntheticBackend::render(std::int64_t slide) {
    delay(deck_->delayExportMs);
    if (deck_->crashExport == slide)
        crash();
    if (deck_->hangExport == slide)
        hang();
    if (const auto failure = deck_->failExport.find(slide); failure != deck_->failExport.end()) {
        throw BackendFailure(failure->second);
    }
    const SyntheticSlide s = deck_->slide(slide);
    RenderedSlide image;
    image.width = s.width;
    image.height = s.height;
    image.format = ImageFormat::Bgra;
    const char pixel[4] = {static_cast<char>(s.rgb & 0xFF), static_cast<char>((s.rgb >> 8) & 0xFF),
                           static_cast<char>((s.rgb >> 16) & 0xFF), static_cast<char>(0xFF)};
    const auto pixels = static_cast<std::size_t>(s.width * s.height);
    image.bytes.resize(pixels * 4);
    for (std::size_t i = 0; i < pixels; ++i)
        image.bytes.replace(i * 4, 4, pixel, 4);
    return image;
}

}  // namespace dw::office
