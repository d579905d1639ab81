// The settings conversions on any stored text: a value or Failure, and numbers and truth
// values written by the program read back as themselves.
#include <cstddef>
#include <cstdint>
#include <limits>

#include <QString>

#include "FuzzCheck.h"
#include "report/Failure.h"
#include "settings/SettingValues.h"

using namespace dw;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    std::optional<qint32> wide;
    try {
        wide = toInteger32(text);
        DW_FUZZ_CHECK(toInteger32(QString::number(*wide)) == *wide);
    } catch (const Failure&) {
    }
    try {
        const qint16 narrow = toInteger16(text);
        DW_FUZZ_CHECK(toInteger16(QString::number(narrow)) == narrow);
        // A text that fits 16 bits fits 32 bits, with the same value.
        DW_FUZZ_CHECK(wide.has_value() && *wide == narrow);
    } catch (const Failure&) {
        // What 32 bits hold and 16 bits refuse lies outside the 16-bit range.
        DW_FUZZ_CHECK(!wide || *wide < std::numeric_limits<qint16>::min() ||
                      *wide > std::numeric_limits<qint16>::max());
    }
    try {
        const bool truth = toTruth(text);
        DW_FUZZ_CHECK(toTruth(truthWord(truth)) == truth);
    } catch (const Failure&) {
    }
    return 0;
}
