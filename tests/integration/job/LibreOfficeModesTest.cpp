// The five modes end to end with LibreOffice on the project's own decks: every slide's picture
// must show that slide (each fixture slide has a background colour of its own).
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>

#include "JpegTestSupport.h"
#include "support/TempFolder.h"

namespace dw {
namespace {

using namespace Qt::StringLiterals;
using test::TempFolder;

// The backgrounds of slides 1..4 of the fixture decks.
const QRgb kSlideColours[] = {qRgb(0xc0, 0x39, 0x2b), qRgb(0x27, 0xae, 0x60),
                              qRgb(0x29, 0x80, 0xb9), qRgb(0x8e, 0x44, 0xad)};

bool near(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) < 12 && std::abs(qGreen(a) - qGreen(b)) < 12 &&
           std::abs(qBlue(a) - qBlue(b)) < 12;
}

// Slide n's colour, sampled near the top-left corner (away from the big white number).
QRgb cornerOf(const QImage& image, QPoint origin = {}) {
    return image.pixel(origin + QPoint(12, 12));
}

class LibreOfficeModes : public ::testing::Test {
  protected:
    TempFolder out;
    QStringList decks;

    void SetUp() override {
        const QDir fixtures(qEnvironmentVariable("DW_TEST_FIXTURES"));
        for (const QString& name : {u"deck-16x9.pptx"_s, u"deck-16x9.ppt"_s, u"deck-16x9.odp"_s,
                                    u"deck-4x3.pptx"_s, u"deck-4x3.odp"_s}) {
            decks << fixtures.filePath(name);
        }
    }

    void convert(const QStringList& flags) { convertInto(flags, out); }
    void convertInto(const QStringList& flags, const TempFolder& folder, int jobs = 2,
                     int exitCode = 0) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"DW_OFFICE_BACKEND"_s, u"libreoffice"_s);
        p.setProcessEnvironment(env);
        p.start(qEnvironmentVariable("DW_BIN_DIR") + u"/dapplewick-cli"_s,
                flags +
                    QStringList{u"--quiet"_s, u"-j"_s, QString::number(jobs), u"-o"_s,
                                folder.path(), u"--"_s} +
                    decks);
        ASSERT_TRUE(p.waitForFinished(240000));
        ASSERT_EQ(p.exitCode(), exitCode) << p.readAllStandardError().toStdString();
    }
    QImage picture(const QString& name, const TempFolder& folder) {
        return test::decodeJpeg(folder.file(name));
    }
    QImage picture(const QString& name) { return picture(name, out); }
};

// The forms of one deck would write the same names: the first in the list keeps the deck's
// name, the others say their format.
const QStringList kForms16x9 = {u"deck-16x9"_s, u"deck-16x9 (ppt)"_s, u"deck-16x9 (odp)"_s};
const QStringList kForms4x3 = {u"deck-4x3"_s, u"deck-4x3 (odp)"_s};

TEST_F(LibreOfficeModes, EverySlideShowsItself) {
    convert({});
    for (const QString& base : kForms16x9 + kForms4x3) {
        const bool wide = base.startsWith(u"deck-16x9"_s);
        const int slides = wide ? 3 : 2;  // slide 2 of the 16:9 deck is hidden
        for (int n = 1; n <= slides; ++n) {
            const QImage image = picture(base + u"_Slide%1.jpg"_s.arg(n));
            ASSERT_FALSE(image.isNull()) << base.toStdString() << " " << n;
            EXPECT_TRUE(near(cornerOf(image), kSlideColours[n - 1]))
                << base.toStdString() << " " << n;
            // The slide's size at 96 dots per inch: 28 x 15.75 cm or 25.4 x 19.05 cm.
            EXPECT_EQ(image.size(), wide ? QSize(1058, 595) : QSize(960, 720));
        }
        EXPECT_FALSE(QFile::exists(out.file(base + u"_Slide%1.jpg"_s.arg(slides + 1))));
    }
}

TEST_F(LibreOfficeModes, OneSlideModes) {
    struct Case {
        QStringList flags;
        int slide;
    };
    for (const Case& c : {Case{{u"-m"_s, u"first"_s}, 1}, Case{{u"-m"_s, u"second"_s}, 2},
                          Case{{u"-m"_s, u"x"_s, u"-x"_s, u"3"_s}, 3}}) {
        TempFolder folder;
        // Slide 3 is in the 16:9 deck only: the 4:3 decks fail for want of it.
        convertInto(c.flags, folder, 2, c.slide == 3 ? 1 : 0);
        const QStringList names = QDir(folder.path()).entryList(QDir::Files);
        const QStringList bases = c.slide == 3 ? kForms16x9 : kForms16x9 + kForms4x3;
        EXPECT_EQ(names.size(), bases.size()) << names.join(u' ').toStdString();
        for (const QString& base : bases) {
            const QImage image = picture(base + u"_Slide%1.jpg"_s.arg(c.slide), folder);
            ASSERT_FALSE(image.isNull()) << base.toStdString();
            EXPECT_TRUE(near(cornerOf(image), kSlideColours[c.slide - 1]))
                << base.toStdString() << " " << c.slide;
        }
    }
}

TEST_F(LibreOfficeModes, AllSlidesInOnePicture) {
    for (const QString& direction : {u"down"_s, u"right"_s}) {
        TempFolder folder;
        convertInto({u"-m"_s, u"all"_s, u"-d"_s, direction}, folder);
        const QImage image = picture(u"deck-16x9.jpg"_s, folder);
        ASSERT_FALSE(image.isNull());
        const QSize slide(1058, 595);
        const bool down = direction == u"down"_s;
        EXPECT_EQ(image.size(), down ? QSize(1058, 3 * 595 + 3) : QSize(3 * 1058, 595));
        for (int n = 1; n <= 3; ++n) {
            const QPoint origin =
                down ? QPoint(0, (n - 1) * slide.height()) : QPoint((n - 1) * slide.width(), 0);
            EXPECT_TRUE(near(cornerOf(image, origin), kSlideColours[n - 1]))
                << direction.toStdString() << n;
        }
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 5);  // one per deck
    }
}

TEST_F(LibreOfficeModes, OneHelperAndTwoWriteTheSameBytes) {
    for (const QStringList& flags : {QStringList{}, QStringList{u"-m"_s, u"all"_s},
                                     QStringList{u"-m"_s, u"x"_s, u"-x"_s, u"2"_s}}) {
        TempFolder one;
        TempFolder two;
        convertInto(flags, one, 1);
        convertInto(flags, two, 2);
        const QStringList names = QDir(one.path()).entryList(QDir::Files);
        EXPECT_EQ(names, QDir(two.path()).entryList(QDir::Files));
        for (const QString& name : names) {
            QFile a(one.file(name));
            QFile b(two.file(name));
            ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
            EXPECT_TRUE(a.readAll() == b.readAll())
                << name.toStdString() << " differs with " << flags.join(u' ').toStdString();
        }
    }
}

}  // namespace
}  // namespace dw
