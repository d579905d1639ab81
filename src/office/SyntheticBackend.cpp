/*
 * Plays a deck described in a synthetic-deck text file as if an office application had opened it.
 * open reads and parses the file, then acts out any delay, memory, crash, hang or failure the deck
 * asks for at open before keeping it in deck_. render does the same for one slide's export,
 * records the fonts the deck and that slide declare, and fills the requested size with the slide's
 * flat colour. The methods that read deck_ expect a deck to be open. A fate given at construction
 * is met once, at the first open, before the file is looked at.
 */
#include "office/SyntheticBackend.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "office/DeckFile.h"
#include "office/FontTracker.h"

namespace dw::office {
namespace {

// Ends the process at once, the way a killed office would; _exit stands behind kill so that the
// function cannot return.
[[noreturn]] void crash() {
    kill(getpid(), SIGKILL);
    _exit(3);
}

// Blocks for good, the way a hung office would; the loop restarts pause, which returns after each
// caught signal.
[[noreturn]] void hang() {
    while (true)
        pause();
}

// Memory taken and written to, so that it is resident, and held for the helper's life, the
// way LibreOffice holds on to what a document made it allocate.
void allocate(std::int64_t megabytes) {
    // Static, so nothing taken is freed while the process lives. make_unique for arrays
    // zero-fills, which writes every byte and makes it resident. Megabytes become bytes by a shift
    // of 20 bits: 3 gives 3,145,728.
    static std::vector<std::unique_ptr<char[]>> held;
    if (megabytes > 0)
        held.push_back(std::make_unique<char[]>(static_cast<std::size_t>(megabytes) << 20));
}

void delay(std::int64_t ms) {
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace

// close comes first, so an open that fails at any step below leaves no deck open.
void SyntheticBackend::open(const std::string& path, const std::string&) {
    close();
    if (fate_.when == SyntheticFate::When::AtFirstOpen) {
        // The fate is reset once met, so later opens go on unaffected.
        fate_.meet();
        fate_ = {};
    }
    if (const auto problem = deckFileProblem(path))
        throw BackendFailure(*problem, FailureKind::Unreadable);
    const auto text = readRegularFile(path);
    if (!text)
        throw BackendFailure("The file \"" + path + "\" could not be read.",
                             FailureKind::Unreadable);
    SyntheticDeckParse parsed = parseSyntheticDeck(*text);
    const std::string name = std::filesystem::path(path).filename().string();
    if (!parsed.deck) {
        throw BackendFailure(
            "The file \"" + name + "\" is not a presentation (" + parsed.error + ").",
            FailureKind::NotAPresentation);
    }
    const SyntheticDeck& deck = *parsed.deck;
    delay(deck.delayOpenMs);
    allocate(deck.allocateOpenMb);
    if (deck.crashOpen)
        crash();
    if (deck.hangOpen)
        hang();
    if (deck.failOpen)
        throw BackendFailure(*deck.failOpen, deck.failureKind, deck.failureDetail);
    // drawn_ is cleared only on a successful open, so fontUse reports the fonts of the renders
    // since this deck opened.
    deck_ = deck;
    drawn_.clear();
}

std::optional<std::vector<FontMapping>> SyntheticBackend::fontUse() {
    if (deck_->fontsUntracked)
        return std::nullopt;
    return drawn_;
}

std::optional<std::vector<FontMapping>> SyntheticBackend::probeFonts(
    const std::vector<std::string>& families) {
    if (isOpen())
        throw BackendFailure("Fonts are probed only while no presentation is open.");
    // Each family maps to itself alone, in the order given, with duplicates kept.
    std::vector<FontMapping> found;
    for (const std::string& family : families)
        found.push_back({family, {family}});
    return found;
}

SlideExtent SyntheticBackend::extent(std::int64_t slide) {
    const SyntheticSlide s = deck_->slide(slide);
    return {s.width, s.height};
}

std::vector<std::int64_t> SyntheticBackend::hiddenSlides() {
    std::vector<std::int64_t> hidden;
    // Hidden numbers above the slide count are dropped: "slide 12 hidden" in a five-slide deck
    // passes the parser but is never reported.
    for (std::int64_t n : deck_->hidden) {
        if (n <= deck_->slides)
            hidden.push_back(n);
    }
    return hidden;
}

RenderedSlide SyntheticBackend::render(std::int64_t slide, SlideExtent size) {
    delay(deck_->delayExportMs);
    if (const auto it = deck_->allocateExportMb.find(slide); it != deck_->allocateExportMb.end())
        allocate(it->second);
    if (deck_->crashExport == slide)
        crash();
    if (deck_->hangExport == slide)
        hang();
    if (const auto failure = deck_->failExport.find(slide); failure != deck_->failExport.end()) {
        throw BackendFailure(failure->second, deck_->failureKind, deck_->failureDetail);
    }
    // Fonts are recorded only after the export has got past its injected failures, the deck-wide
    // ones before the slide's own.
    addMappings(drawn_, deck_->fonts);
    if (const auto fonts = deck_->slideFonts.find(slide); fonts != deck_->slideFonts.end())
        addMappings(drawn_, fonts->second);
    const SyntheticSlide s = deck_->slide(slide);
    RenderedSlide image;
    image.width = size.width;
    image.height = size.height;
    image.format = ImageFormat::Bgra;
    // The bytes go blue, green, red, alpha, as Bgra asks: 0x10A0FF becomes FF A0 10 FF. The colour
    // is the slide's, but the picture takes the requested size, not the slide's own.
    const char pixel[4] = {static_cast<char>(s.rgb & 0xFF), static_cast<char>((s.rgb >> 8) & 0xFF),
                           static_cast<char>((s.rgb >> 16) & 0xFF), static_cast<char>(0xFF)};
    // A 2 by 3 request gives 6 pixels and 24 bytes, and each pixel is copied in turn.
    const auto pixels = static_cast<std::size_t>(size.width * size.height);
    image.bytes.resize(pixels * 4);
    for (std::size_t i = 0; i < pixels; ++i)
        image.bytes.replace(i * 4, 4, pixel, 4);
    return image;
}

}  // namespace dw::office
