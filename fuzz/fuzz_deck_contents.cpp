// What the LibreOffice helper reads in a deck's bytes itself (compound files, ZIP packages,
// XML parts): any bytes give an answer, within their bounds, and the XML reader tells the same
// whatever pieces the bytes come in. Seeded at run time with the shared corpus's decks.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "office/DeckContents.h"
#include "office/XmlStartTags.h"

using namespace dw::office;

namespace {

// The start tags ("{namespace}local") and the status, the bytes fed piece bytes at a time.
std::pair<std::vector<std::string>, XmlStartTags::Status> startTags(std::string_view bytes,
                                                                    std::size_t piece) {
    std::vector<std::string> seen;
    XmlStartTags tags([&](const XmlStartTag& tag) {
        seen.push_back("{" + std::string(tag.ns) + "}" + std::string(tag.local));
        return seen.size() < 64;
    });
    for (std::size_t at = 0; at < bytes.size() && tags.status() == XmlStartTags::Status::Reading;
         at += piece)
        tags.feed(bytes.substr(at, piece));
    return {seen, tags.finish()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const DeckBytes deck(bytes);
    (void)holdsNoSlides(deck);
    const bool encrypted = looksEncrypted(deck);
    DW_FUZZ_CHECK(!encrypted || bytes.starts_with("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"));
    if (size <= 64 * 1024)
        DW_FUZZ_CHECK(startTags(bytes, size) == startTags(bytes, 7));
    return 0;
}
