/*
 * Checks that sanitisedUploadName turns any name a client sends into a short base name that is fit
 * to show, and that storedExtension lets only known extensions through. The two functions work on
 * their own, and each is tested against a table of inputs and expected outputs.
 */
#include <gtest/gtest.h>

#include "server/upload/UploadName.h"

namespace dw::server {
namespace {

TEST(UploadName, ClientNamesAreMadeSafeToShowAndToNamePicturesAfter) {
    const struct {
        std::string given;
        QString expected;
    } cases[] = {
        {"talk.pptx", QStringLiteral("talk.pptx")},
        {"../../etc/passwd", QStringLiteral("passwd")},
        {"C:\\Users\\me\\Q3 review.ppt", QStringLiteral("Q3 review.ppt")},
        {"..", QStringLiteral("presentation")},
        {"", QStringLiteral("presentation")},
        {".hidden.odp", QStringLiteral("hidden.odp")},
        {"a\nb\x01"
         "c.pptx",
         QStringLiteral("a_b_c.pptx")},
        {"what?*<>|:\".pptx", QStringLiteral("what_______.pptx")},
        {"evil\xe2\x80\xae"
         "xtpp.exe",
         QStringLiteral("evil_xtpp.exe")},  // right-to-left override
        {"bad\xff\xfe.pptx", QStringLiteral("bad__.pptx")},
        {"\xc3\xbc"
         "ber.odp",
         QStringLiteral("\u00fcber.odp")},
    };
    for (const auto& c : cases) {
        // The case's input is printed on failure, so a name with control bytes can be told apart
        // from the others.
        EXPECT_EQ(sanitisedUploadName(c.given), c.expected) << c.given;
    }
    // Built by append: GCC 12 warns falsely (array-bounds) on a long temporary + a literal.
    std::string given(300, 'x');
    // 300 letters plus ".pptx" make 305 characters, which must come out as 100 with the extension
    // kept.
    given += ".pptx";
    const QString longName = sanitisedUploadName(given);
    EXPECT_EQ(longName.size(), 100);
    EXPECT_TRUE(longName.endsWith(QStringLiteral(".pptx")));
}

TEST(UploadName, OnlyKnownExtensionsReachTheDisk) {
    // The extension is lower-cased on the way out. An unknown extension, a name ending in a dot,
    // or a name with no dot all give an empty string.
    EXPECT_EQ(storedExtension(QStringLiteral("a.PPTX")), QStringLiteral(".pptx"));
    EXPECT_EQ(storedExtension(QStringLiteral("a.fodp")), QStringLiteral(".fodp"));
    EXPECT_EQ(storedExtension(QStringLiteral("a.sh")), QString());
    EXPECT_EQ(storedExtension(QStringLiteral("a.pptx.")), QString());
    EXPECT_EQ(storedExtension(QStringLiteral("noextension")), QString());
}

}  // namespace
}  // namespace dw::server
