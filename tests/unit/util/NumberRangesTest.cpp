/*
 * Checks parseNumberRanges, which reads comma-separated numbers and a-b ranges into a sorted list
 * with duplicates dropped, or gives nullopt for an empty or malformed item or one below 1. It also
 * checks formatNumberRanges, which writes sorted numbers back with each run of consecutive numbers
 * shown as a-b.
 */
#include <gtest/gtest.h>

#include "support/QtPrinters.h"
#include "util/NumberRanges.h"

namespace dw {
namespace {

TEST(NumberRanges, ReadAndWritten) {
    struct Case {
        const char* text;
        std::optional<std::vector<int>> numbers;
    };
    // Numbers above 32767 are dropped, not refused: "32766-40000" is cut to 32766..32767, and
    // "40000" gives an empty list. A number too long to read, like twenty nines, is refused.
    const std::vector<Case> cases = {
        {"2-5,8", std::vector<int>{2, 3, 4, 5, 8}},
        {" 8 , 2-3 ,3", std::vector<int>{2, 3, 8}},
        {"7", std::vector<int>{7}},
        {"5-5", std::vector<int>{5}},
        {"32766-40000", std::vector<int>{32766, 32767}},  // past the end: left out
        {"40000", std::vector<int>{}},
        {"", std::nullopt},
        {"2,,3", std::nullopt},
        {"5-2", std::nullopt},
        {"0", std::nullopt},
        {"-3", std::nullopt},
        {"2-", std::nullopt},
        {"+2", std::nullopt},
        {"1.5", std::nullopt},
        {"a-b", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseNumberRanges(QString::fromLatin1(c.text)), c.numbers) << c.text;
    }
    // A run of two is still written as a range: 7,8 gives "7-8".
    EXPECT_EQ(formatNumberRanges({1, 2, 3, 5, 7, 8}), QStringLiteral("1-3,5,7-8"));
    EXPECT_EQ(formatNumberRanges({4}), QStringLiteral("4"));
    // An empty list gives an empty string.
    EXPECT_EQ(formatNumberRanges({}), QString());
}

}  // namespace
}  // namespace dw
