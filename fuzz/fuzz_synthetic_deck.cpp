// The synthetic helper's deck description: any text is a deck or an error naming a line.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "office/SyntheticDeck.h"

using namespace dw::office;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const SyntheticDeckParse parse =
        parseSyntheticDeck(std::string(reinterpret_cast<const char*>(data), size));
    DW_FUZZ_CHECK(parse.deck.has_value() != !parse.error.empty());
    if (parse.deck) {
        for (std::int64_t n = 1; n <= std::min<std::int64_t>(parse.deck->slides, 4); ++n) {
            const SyntheticSlide slide = parse.deck->slide(n);
            DW_FUZZ_CHECK(slide.width >= 0 && slide.height >= 0);
        }
    }
    return 0;
}
