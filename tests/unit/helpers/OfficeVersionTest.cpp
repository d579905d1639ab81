/*
 * Checks how officeVersionFromInfo reads a "major.minor" version out of LibreOfficeKit's JSON
 * version information, and which versions fastPathKnows accepts. The first test runs a table of
 * JSON texts through the reader and expects a version only where the row's major is nonzero. The
 * second test lists versions the fast path must accept and close neighbours it must refuse.
 */
#include <gtest/gtest.h>

#include "office/OfficeVersion.h"

namespace dw::office {
namespace {

TEST(OfficeVersionTest, ReadsTheProductVersionOfLibreOfficeKitsVersionInformation) {
    const struct {
        const char* json;
        int major;  // 0: no version
        int minor;
    } cases[] = {
        {R"({"ProductName": "LibreOffice", "ProductVersion": "7.4", "ProductExtension": ".7.2"})",
         7, 4},
        {R"({"ProductName":"LibreOffice","ProductVersion":"25.2","BuildId":"x"})", 25, 2},
        {R"({"ProductVersion": "24.8.1"})", 0, 0},  // not "major.minor"
        {R"({"ProductVersion": 7.4})", 0, 0},
        {R"({"ProductVersion": "7"})", 0, 0},
        {R"({"ProductVersion": ".4"})", 0, 0},
        {R"({"ProductName": "LibreOffice"})", 0, 0},
        {"", 0, 0},
        {R"({"ProductVersion": "123456.1"})", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const auto version = officeVersionFromInfo(c.json);
        // ASSERT stops at a wrong presence, so fields are only compared when both sides agree;
        // "24.8.1", a number 7.4, a bare "7" or ".4", a missing key, empty text and an over-long
        // "123456.1" must all give nothing.
        ASSERT_EQ(version.has_value(), c.major != 0);
        if (version) {
            EXPECT_EQ(version->major, c.major);
            EXPECT_EQ(version->minor, c.minor);
        }
    }
}

TEST(OfficeVersionTest, TheFastPathKnowsTheVersionsOfCurrentDebianAndNoneItCannotVouchFor) {
    for (const OfficeVersion known :
         {OfficeVersion{6, 0}, {7, 4}, {7, 6}, {24, 2}, {25, 2}, {25, 8}})
        EXPECT_TRUE(fastPathKnows(known)) << known.major << '.' << known.minor;
    // The refused set brackets the accepted one: older 5.4, an unlisted 8.0, 23.2 and 26.2 between
    // and after the yearly releases, and the empty 0.0.
    for (const OfficeVersion unknown : {OfficeVersion{5, 4}, {8, 0}, {23, 2}, {26, 2}, {0, 0}})
        EXPECT_FALSE(fastPathKnows(unknown)) << unknown.major << '.' << unknown.minor;
}

}  // namespace
}  // namespace dw::office
