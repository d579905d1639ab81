/*
 * Checks savePictureAsJPG against real files in a temporary folder: decoded size and pixels, file
 * size against quality, and what a failure reports. Every failure is caught as a Failure or
 * PictureSaveFailure and compared by description, number, status, system error and whether it
 * recurs. The later tests check that a failed save leaves any earlier picture as it was and leaves
 * no hidden entry behind. They also check that symbolic links at the picture's name are refused,
 * not followed, and that permissions follow the umask or the replaced file.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <optional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "JpegTestSupport.h"
#include "pictures/SaveAsJPG.h"
#include "report/Failure.h"
#include "support/TempFolder.h"

namespace dw {
namespace {

// Returns the failure's description, or an empty string when the save succeeds; every failure it
// catches must also carry number 5.
QString failureOf(const QImage& picture, const QString& file, quint8 quality = 85) {
    try {
        savePictureAsJPG(picture, file, quality);
    } catch (const Failure& f) {
        EXPECT_EQ(f.number(), 5);
        return f.description();
    }
    return QString();
}

TEST(savePictureAsJPG, RoundTripKeepsSizeAndPixelsClose) {
    test::TempFolder t;
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied,
                                        QImage::Format_RGB888, QImage::Format_RGB16}) {
        // The odd 641 × 359 size is converted to four formats, including premultiplied alpha and
        // 16-bit; each must decode at the same size and lie close to its RGB32 form.
        const QImage picture = test::makeSlidePicture(641, 359).convertToFormat(format);
        const QString file = t.file(QStringLiteral("slide.jpg"));
        savePictureAsJPG(picture, file, 90);
        const QImage decoded = test::decodeJpeg(file);
        ASSERT_EQ(decoded.size(), picture.size()) << format;
        const QImage reference = picture.convertToFormat(QImage::Format_RGB32);
        EXPECT_LT(test::meanChannelDifference(decoded, reference), 2.0) << format;
        EXPECT_LT(test::maxChannelDifference(decoded, reference), 80) << format;
    }
}

TEST(savePictureAsJPG, SizeGrowsWithQualityAndTheExtremesAreValid) {
    test::TempFolder t;
    const QImage picture = test::makeSlidePicture(1280, 720);
    qint64 previous = 0;
    // Each step up in quality must give a strictly larger file, and both ends of the 1–100 range
    // must still decode at full size.
    for (int quality : {1, 10, 50, 90, 100}) {
        const QString file = t.file(QStringLiteral("q%1.jpg").arg(quality));
        savePictureAsJPG(picture, file, static_cast<quint8>(quality));
        EXPECT_EQ(test::decodeJpeg(file).size(), picture.size()) << quality;
        const qint64 size = QFileInfo(file).size();
        EXPECT_GT(size, previous) << quality;
        previous = size;
    }
}

TEST(savePictureAsJPG, FailuresCarryTheirStatus) {
    test::TempFolder t;
    const QImage ok = test::makeSlidePicture(64, 48);
    const QString prefix = QStringLiteral("Cannot save the image. GDI+ Error:");
    // An empty picture is expected to fail with status 2 and no cause in parentheses; the system
    // failures that follow carry status 7 and name the file with the system's reason.
    EXPECT_EQ(failureOf(QImage(), t.file(QStringLiteral("a.jpg"))), prefix + QStringLiteral("2"));
    const QString nowhere = t.file(QStringLiteral("no/such/folder/a.jpg"));
    EXPECT_EQ(failureOf(ok, nowhere),
              prefix + QStringLiteral("7 (%1: No such file or directory)").arg(nowhere));
    const QString readOnlyFolder = t.mkdir(QStringLiteral("ro"));
    // Root ignores permission bits, so the read-only folder case runs only for other users.
    if (::geteuid() != 0) {
        ::chmod(QFile::encodeName(readOnlyFolder).constData(), 0555);
        EXPECT_EQ(failureOf(ok, readOnlyFolder + QStringLiteral("/a.jpg")),
                  prefix + QStringLiteral("7 (%1/a.jpg: Permission denied)").arg(readOnlyFolder));
    }
    // Wider than a JPEG may be: refused before any encoding work, saying why.
    const QImage tooWide(kMaxJpegSide + 1, 1, QImage::Format_RGB32);
    EXPECT_EQ(failureOf(tooWide, t.file(QStringLiteral("w.jpg"))),
              prefix + QStringLiteral("11 (65501 \u00d7 1 pixels; a JPG picture has at most 65500 "
                                      "pixels a side)"));
    // The oversized picture must be refused before anything appears at its name.
    EXPECT_FALSE(QFile::exists(t.file(QStringLiteral("w.jpg"))));
}

TEST(savePictureAsJPG, FailedWriteKeepsTheEarlierFileAndLeavesNoPart) {
    test::TempFolder t;
    const QString file = t.file(QStringLiteral("deck_Slide1.jpg"));
    savePictureAsJPG(test::makeSlidePicture(200, 100), file, 85);
    const QByteArray before = [&] {
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // The empty picture makes the save fail at a name that already holds a picture; the earlier
    // bytes must survive and no second entry may appear.
    EXPECT_FALSE(failureOf(QImage(), file).isEmpty());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    EXPECT_EQ(QDir(t.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("deck_Slide1.jpg")});
}

// Only PictureSaveFailure is caught, so any other exception ends the test as an error instead of
// being counted as a failure.
std::optional<PictureSaveFailure> saveFailure(const QString& file) {
    try {
        savePictureAsJPG(test::makeSlidePicture(64, 48), file, 85);
    } catch (const PictureSaveFailure& failure) {
        return failure;
    }
    return std::nullopt;
}

QByteArray contentOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// NoDotAndDotDot drops "." and "..", so the pattern matches only real dot-named entries, which is
// where a leftover partial file would show.
QStringList hiddenEntries(const QString& folder) {
    return QDir(folder)
        .entryList(QDir::Hidden | QDir::AllEntries | QDir::NoDotAndDotDot)
        .filter(QRegularExpression(QStringLiteral("^\\.")));
}

// What a failed save says and whether the cause will fail the next save into the folder too.
TEST(savePictureAsJPG, AFailureKeepsItsCauseAndSaysWhetherItRecurs) {
    test::TempFolder t;
    // The existing read-only picture must still hold "kept" after the failed save.
    const QString readOnly = t.write(QStringLiteral("ro_Slide1.jpg"), "kept");
    ::chmod(QFile::encodeName(readOnly).constData(), 0444);
    t.mkdir(QStringLiteral("dir_Slide1.jpg"));
    // Together these two links point at each other, so opening either one loops.
    ASSERT_TRUE(
        QFile::link(t.file(QStringLiteral("loopB.jpg")), t.file(QStringLiteral("loopA.jpg"))));
    ASSERT_TRUE(
        QFile::link(t.file(QStringLiteral("loopA.jpg")), t.file(QStringLiteral("loopB.jpg"))));
    // The name is 261 characters long, over the usual 255-byte limit on one name.
    const QString longName = QString(250, QLatin1Char('n')) + QStringLiteral("_Slide1.jpg");

    struct Case {
        const char* what;
        QString file;
        int error;
        const char* reason;
        bool recurs;
    };
    // Only the missing folder and the overlong name are expected to recur, because any later
    // picture into the same place fails the same way. The read-only file, the folder at the name
    // and the link loop belong to that one name. For the loop the reason is the link message, not
    // a system text.
    const Case cases[] = {
        {"an existing read-only picture", readOnly, EACCES, "Permission denied", false},
        {"a folder at the picture's name", t.file(QStringLiteral("dir_Slide1.jpg")), EISDIR,
         "Is a directory", false},
        {"links that lead in a circle", t.file(QStringLiteral("loopA.jpg")), ELOOP, nullptr, false},
        {"a folder that is not there", t.file(QStringLiteral("gone/a_Slide1.jpg")), ENOENT,
         "No such file or directory", true},
        {"a name longer than the system allows", t.file(longName), ENAMETOOLONG,
         "File name too long", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<PictureSaveFailure> failure = saveFailure(c.file);
        ASSERT_TRUE(failure.has_value());
        // The picture is named, with why it could not be written.
        const QString why =
            c.reason ? QString(c.file + QStringLiteral(": ") + QLatin1String(c.reason))
                     : QString(c.file + QStringLiteral(" is a symbolic link; a picture is never "
                                                       "written through one"));
        EXPECT_EQ(failure->description(),
                  QStringLiteral("Cannot save the image. GDI+ Error:7 (%1)").arg(why));
        EXPECT_EQ(failure->number(), 5);
        EXPECT_EQ(failure->status(), SaveStatus::Win32Error);
        EXPECT_EQ(failure->systemError(), c.error);
        EXPECT_EQ(failure->recurs(), c.recurs);
    }
    EXPECT_EQ(contentOf(readOnly), QByteArray("kept"));
    EXPECT_EQ(hiddenEntries(t.path()), QStringList());  // no temporary file left
    // Causes inside the writer itself carry no system error and concern that picture only.
    try {
        // An empty picture fails inside the encoder, so the expected system error is 0 and
        // recurs() is expected to be false.
        savePictureAsJPG(QImage(), t.file(QStringLiteral("empty.jpg")), 85);
        ADD_FAILURE() << "an empty picture was saved";
    } catch (const PictureSaveFailure& failure) {
        EXPECT_EQ(failure.systemError(), 0);
        EXPECT_FALSE(failure.recurs());
    }
}

TEST(savePictureAsJPG, ExistingFilesAndLinksAtThePicturesName) {
    test::TempFolder t;
    const QString elsewhere = t.mkdir(QStringLiteral("elsewhere"));
    const QString out = t.mkdir(QStringLiteral("out"));

    // A new picture has the permissions a plain new file gets.
    const mode_t umask = ::umask(0);
    ::umask(umask);
    // The umask is read by setting it to 0 and restoring the old value at once, since the call
    // only returns the previous mask. With 022, for example, the fresh picture must be 0644.
    const QString fresh = out + QStringLiteral("/fresh_Slide1.jpg");
    savePictureAsJPG(test::makeSlidePicture(64, 48), fresh, 85);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(fresh).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~umask);

    // A private earlier picture is replaced and stays private.
    const QString earlier = t.write(QStringLiteral("out/private_Slide1.jpg"), "earlier");
    ::chmod(QFile::encodeName(earlier).constData(), 0600);
    // Replacing a 0600 file must keep 0600, not take the umask default.
    savePictureAsJPG(test::makeSlidePicture(64, 48), earlier, 85);
    EXPECT_FALSE(test::decodeJpeg(earlier).isNull());
    ASSERT_EQ(::stat(QFile::encodeName(earlier).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A link at the name is never written through, nor replaced: that picture fails, naming
    // it, and nothing changes where the link leads (a user's file, a file not there yet).
    struct Case {
        const char* what;
        QString target;
        bool targetExists;
    };
    const Case cases[] = {
        {"a link to a file of the user's", elsewhere + QStringLiteral("/kept.txt"), true},
        {"a link to a file not there yet", elsewhere + QStringLiteral("/new.jpg"), false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.targetExists) {
            t.write(QStringLiteral("elsewhere/kept.txt"), "mine");
        }
        // Each case gets its own link name, because the links stay in place after the test fails
        // to write through them.
        const QString link = out + QStringLiteral("/linked%1_Slide1.jpg").arg(++n);
        ASSERT_TRUE(QFile::link(c.target, link));
        try {
            savePictureAsJPG(test::makeSlidePicture(64, 48), link, 85);
            ADD_FAILURE() << "written through the link";
        } catch (const PictureSaveFailure& failure) {
            EXPECT_EQ(failure.description(),
                      QStringLiteral("Cannot save the image. GDI+ Error:7 (%1 is a symbolic link; "
                                     "a picture is never written through one)")
                          .arg(link));
            EXPECT_FALSE(failure.recurs());  // the next picture's name may be fine
        }
        // The link itself must still point where it did, and its target must be untouched: the
        // existing file keeps "mine", and the missing one is never created.
        EXPECT_EQ(QFileInfo(link).symLinkTarget(), c.target);
        if (c.targetExists) {
            QFile kept(c.target);
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            EXPECT_EQ(kept.readAll(), QByteArray("mine"));
        } else {
            EXPECT_FALSE(QFileInfo::exists(c.target));
        }
    }
    EXPECT_EQ(hiddenEntries(out), QStringList());
    EXPECT_EQ(hiddenEntries(elsewhere), QStringList());
}

}  // namespace
}  // namespace dw
