// What the LibreOffice helper reads in a deck's file itself: whether it holds any slide at all
// (LibreOffice gives a deck without slides a blank one of its own) and encryption markers.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "office/DeckContents.h"
#include "support/TempFolder.h"

namespace dw::office {
namespace {

QString fixture(const QString& name) {
    return QDir(QStringLiteral(DW_FIXTURES_DIR)).filePath(name);
}

QByteArray fixtureBytes(const QString& name) {
    QFile file(fixture(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(DeckContentsTest, TellsADeckWithoutSlidesInEveryForm) {
    test::TempFolder temp;
    // A PowerPoint 97 deck whose slide list container is turned into a record of another type.
    QByteArray ppt = fixtureBytes(QStringLiteral("deck-4x3.ppt"));
    const QByteArray slideList("\x0F\x00\xF0\x0F", 4);
    ASSERT_EQ(ppt.count(slideList), 1);
    ppt.replace(slideList, QByteArray("\x0F\x00\xEF\x0F", 4));
    const QByteArray flatHead =
        "<?xml version=\"1.0\"?><office:document xmlns:office=\"o\" xmlns:draw=\"d\" "
        "office:mimetype=\"application/vnd.oasis.opendocument.presentation\"><office:body>"
        "<office:presentation>";
    const QByteArray flatTail = "</office:presentation></office:body></office:document>";

    const struct {
        QString path;
        bool noSlides;
    } cases[] = {
        {fixture(QStringLiteral("deck-no-slides.fodp")), true},
        {fixture(QStringLiteral("deck-no-slides.odp")), true},
        {temp.write(QStringLiteral("no-list.ppt"), ppt), true},
        {temp.write(QStringLiteral("thumbnail.fodp"),
                    flatHead + "<presentation:notes><draw:page-thumbnail/></presentation:notes>" +
                        flatTail),
         true},
        {temp.write(QStringLiteral("odd-prefix.fodp"), flatHead + "<d:page\n/>" + flatTail), false},
        {fixture(QStringLiteral("deck-16x9.fodp")), false},
        {fixture(QStringLiteral("deck-16x9.odp")), false},
        {fixture(QStringLiteral("deck-16x9.pptx")), false},
        {fixture(QStringLiteral("deck-16x9.ppt")), false},
        {fixture(QStringLiteral("deck-4x3.ppt")), false},
        {fixture(QStringLiteral("deck-big.fodp")), false},
        // Cannot tell: never "no slides".
        {temp.write(QStringLiteral("cut.odp"),
                    fixtureBytes(QStringLiteral("deck-16x9.odp")).left(300)),
         false},
        {temp.write(QStringLiteral("cut.ppt"), ppt.left(4096)), false},
        {temp.write(QStringLiteral("empty.pptx")), false},
        {temp.write(QStringLiteral("notes.txt"), "just words"), false},
        {temp.file(QStringLiteral("gone.odp")), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(holdsNoSlides(test::nativePath(c.path)), c.noSlides) << c.path.toStdString();
    }
}

}  // namespace
}  // namespace dw::office
