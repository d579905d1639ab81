// The helper protocol's decoder on malformed, truncated and huge messages. A message the
// decoder takes whole encodes back to exactly the bytes it came from, and so do the slide
// lists, introductions and font lists inside payloads; a stream fed in pieces
// decodes to the same messages as the whole buffer; no header, however large its lengths,
// makes the decoder allocate more than it was given.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "protocol/FontUseList.h"
#include "protocol/OfficeProtocol.h"

using namespace dw::office;

namespace {

// A font list, decoded, encodes back to as many mappings (each byte becomes at most three); any
// line of it, made listable, stays within the bounds and has nothing a terminal would act on, and
// stays as it is when made listable again.
void checkFontNames(const std::string& payload) {
    if (const auto mappings = decodeFontUse(payload)) {
        const FontUsePayload again = encodeFontUse(*mappings, 3 * payload.size() + 16);
        DW_FUZZ_CHECK(again.leftOut == 0);
        const auto back = decodeFontUse(again.text);
        DW_FUZZ_CHECK(back && back->size() == mappings->size());
    }
    const std::string name = listableFontName(payload);
    DW_FUZZ_CHECK(name.size() <= kMaxFontNameBytes);
    DW_FUZZ_CHECK(listableFontName(name) == name);
    for (const char c : name) {
        DW_FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    // First byte: the payload limit (small ones reach the "too large" paths); second: the
    // size of the pieces the stream is fed in.
    const std::size_t maxPayload =
        data[0] == 0xFF ? kDefaultMaxPayload : static_cast<std::size_t>(data[0]) * 64;
    const std::size_t piece = 1 + data[1] % 31;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);

    // Whole buffer, message by message.
    std::vector<Message> whole;
    bool wholeMalformed = false;
    std::string_view rest = bytes;
    while (true) {
        const DecodeResult r = decodeOne(rest, maxPayload);
        if (r.status == DecodeResult::Status::NeedMore) {
            break;
        }
        if (r.status == DecodeResult::Status::malformed) {
            DW_FUZZ_CHECK(!r.error.empty());
            wholeMalformed = true;
            break;
        }
        DW_FUZZ_CHECK(r.consumed > 0 && r.consumed <= rest.size());
        DW_FUZZ_CHECK(encodeMessage(r.message) == rest.substr(0, r.consumed));
        DW_FUZZ_CHECK(r.message.payload.size() <= maxPayload);
        // Every cut of the header is "need more", never an error.
        const std::size_t headerEnd = rest.find('\n');
        for (std::size_t cut = 0; cut <= headerEnd; ++cut) {
            DW_FUZZ_CHECK(decodeOne(rest.substr(0, cut), maxPayload).status ==
                          DecodeResult::Status::NeedMore);
        }
        if (r.consumed > headerEnd + 1) {
            DW_FUZZ_CHECK(decodeOne(rest.substr(0, r.consumed - 1), maxPayload).status ==
                          DecodeResult::Status::NeedMore);
        }
        // The payloads with a structure of their own: a slide list encodes back to itself, an
        // introduction's name is its first line.
        if (r.message.verb == "HIDDENSLIDES") {
            if (const auto slides = decodeSlideList(r.message.payload))
                DW_FUZZ_CHECK(encodeSlideList(*slides) == r.message.payload);
        }
        if (r.message.verb == "READY") {
            const HelperIntroduction introduction = decodeIntroduction(r.message.payload);
            DW_FUZZ_CHECK(introduction.name ==
                          r.message.payload.substr(0, r.message.payload.find('\n')));
            DW_FUZZ_CHECK(decodeIntroduction(encodeIntroduction(introduction)) == introduction);
        }
        if (r.message.verb == "FONTUSE" || r.message.verb == "FONTPROBE") {
            checkFontNames(r.message.payload);
        }
        whole.push_back(r.message);
        rest.remove_prefix(r.consumed);
    }

    // The same bytes as a stream, in pieces.
    MessageDecoder decoder(maxPayload);
    std::vector<Message> streamed;
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        decoder.feed(bytes.substr(at, piece));
        while (std::optional<Message> m = decoder.next()) {
            streamed.push_back(std::move(*m));
        }
    }
    DW_FUZZ_CHECK(streamed == whole);
    DW_FUZZ_CHECK(decoder.malformed() == wholeMalformed);
    if (!wholeMalformed) {
        DW_FUZZ_CHECK(decoder.pending() == rest.size());
    }
    return 0;
}
