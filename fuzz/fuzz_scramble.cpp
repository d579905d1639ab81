// The scrambler: any text comes back unchanged with the same key; unscrambling anything
// either gives a text or throws Failure, never anything worse.
#include <cstddef>
#include <cstdint>

#include <QString>

#include "FuzzCheck.h"
#include "report/Failure.h"
#include "settings/Scramble.h"

using namespace dw;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first byte is the key's length (0: the program's own key).
    const std::size_t keyBytes = size > 0 ? std::min<std::size_t>(data[0] % 17, size - 1) : 0;
    const char* bytes = reinterpret_cast<const char*>(data);
    const QString key =
        keyBytes == 0 ? kSampleKey : QString::fromUtf8(bytes + 1, static_cast<qsizetype>(keyBytes));
    const std::size_t from = size > 0 ? 1 + keyBytes : 0;
    // fromUtf8 gives valid UTF-16, so the round trip must be exact.
    const QString text = QString::fromUtf8(bytes + from, static_cast<qsizetype>(size - from));
    // A key is text without U+0000 (a zero key byte could make a zero code).
    if (key.isEmpty() || key.contains(QChar(0))) {
        return 0;
    }

    try {
        const QString scrambled = scrambleText(text, key);
        for (const QChar c : scrambled) {
            DW_FUZZ_CHECK(c.unicode() >= 1 && c.unicode() <= 255);
        }
        // The sums wrap by 255, so a zero byte and a 255 byte scramble alike; UTF-8 has no
        // 255 byte, and a zero byte (U+0000) is no character of a path: it comes back as 255,
        // which decodes as U+FFFD. Every other text comes back exactly.
        if (!text.contains(QChar(0))) {
            DW_FUZZ_CHECK(unscrambleText(scrambled, key) == text);
        }
    } catch (const Failure&) {
        DW_FUZZ_CHECK(text.toUtf8().size() > 32767);
    }

    try {
        (void)unscrambleText(text, key);
    } catch (const Failure&) {
    }
    return 0;
}
