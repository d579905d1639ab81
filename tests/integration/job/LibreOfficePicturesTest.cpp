// The pictures dapplewick-cli makes with LibreOffice: at the size asked for (rendered at that
// size by LibreOffice, agreeing with LibreOffice's own file export at that size), and leaving
// out a hidden slide.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>

#include "JpegTestSupport.h"
#include "support/TempFolder.h"

namespace dw {
namespace {

using namespace Qt::StringLiterals;
using test::TempFolder;

QString fixture(const QString& name) {
    return QDir(qEnvironmentVariable("DW_TEST_FIXTURES")).filePath(name);
}

// Converts deck into a new folder with flags; the fallback render path (LibreOffice's own file
// export) when asked. The folder's pictures by name.
QStringList convert(const QStringList& flags, const QString& deck, const TempFolder& out,
                    bool fallback = false) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"DW_OFFICE_BACKEND"_s, u"libreoffice"_s);
    if (fallback) {
        env.insert(u"DW_OFFICE_RENDER_PATH"_s, u"fallback"_s);
    }
    p.setProcessEnvironment(env);
    p.start(qEnvironmentVariable("DW_BIN_DIR") + u"/dapplewick-cli"_s,
            flags + QStringList{u"--quiet"_s, u"-o"_s, out.path(), u"--"_s, deck});
    EXPECT_TRUE(p.waitForFinished(240000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QDir(out.path()).entryList(QDir::Files);
}

TEST(LibreOfficePictures, RenderedAtTheSizeAskedFor) {
    struct Case {
        QStringList flags;
        QString deck;
        QSize size;
    };
    const std::vector<Case> cases = {
        {{u"--width"_s, u"1920"_s}, u"deck-4x3.pptx"_s, QSize(1920, 1440)},
        {{u"--width"_s, u"3840"_s, u"--height"_s, u"2160"_s},
         u"deck-16x9.odp"_s,
         QSize(3840, 2160)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags.join(u' ').toStdString());
        TempFolder fast;
        TempFolder fallback;
        const QStringList flags = c.flags + QStringList{u"--format"_s, u"png"_s};
        const QStringList names = convert(flags, fixture(c.deck), fast);
        ASSERT_EQ(names, convert(flags, fixture(c.deck), fallback, true));
        ASSERT_FALSE(names.isEmpty());
        for (const QString& name : names) {
            const QImage a = QImage(fast.file(name)).convertToFormat(QImage::Format_RGB32);
            const QImage b = QImage(fallback.file(name)).convertToFormat(QImage::Format_RGB32);
            EXPECT_EQ(a.size(), c.size) << name.toStdString();
            ASSERT_EQ(b.size(), c.size) << name.toStdString();
            EXPECT_GE(test::psnr(a, b), 40.0) << name.toStdString();
        }
    }
}

TEST(LibreOfficePictures, AHiddenSlideIsLeftOutWhenAsked) {
    // Slide 2 of the 16:9 fixture is hidden in a slide show.
    TempFolder each;
    EXPECT_EQ(convert({u"--skip-hidden"_s}, fixture(u"deck-16x9.pptx"_s), each),
              QStringList({u"deck-16x9_Slide1.jpg"_s, u"deck-16x9_Slide3.jpg"_s}));
    TempFolder all;
    ASSERT_EQ(convert({u"--skip-hidden"_s, u"-m"_s, u"all"_s}, fixture(u"deck-16x9.odp"_s), all),
              QStringList{u"deck-16x9.jpg"_s});
    EXPECT_EQ(test::decodeJpeg(all.file(u"deck-16x9.jpg"_s)).size(), QSize(1058, 2 * 595 + 3));
}

}  // namespace
}  // namespace dw
