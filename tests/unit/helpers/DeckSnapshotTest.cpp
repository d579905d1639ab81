// The file every helper of one conversion is handed: what counts as a change of the bytes
// they would read (a rewrite in place, even one that puts the old time back), and what does
// not (another file renamed over its name, its name removed).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include <QFile>

#include "helpers/DeckSnapshot.h"
#include "support/TempFolder.h"

namespace dw {
namespace {

using namespace Qt::StringLiterals;

void rewrite(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

TEST(DeckSnapshot, ChangesAreTheBytesNotTheName) {
    const QByteArray original("PK one deck, 28 bytes long..");
    struct Case {
        const char* what;
        std::function<void(const test::TempFolder&, const QString&)> meanwhile;
        bool changed;
    };
    const Case cases[] = {
        {"nothing", [](const test::TempFolder&, const QString&) {}, false},
        {"another deck renamed over it",
         [](const test::TempFolder& t, const QString& path) {
             const QString other = t.write(u"other.pptx"_s, "PK another deck entirely...");
             ASSERT_EQ(::rename(QFile::encodeName(other).constData(),
                                QFile::encodeName(path).constData()),
                       0);
         },
         false},
        {"its name removed",
         [](const test::TempFolder&, const QString& path) { QFile::remove(path); }, false},
        {"copied over in place, same size",
         [&](const test::TempFolder&, const QString& path) {
             rewrite(path, QByteArray(original.size(), 'x'));
         },
         true},
        {"cut short", [](const test::TempFolder&, const QString& path) { rewrite(path, "PK"); },
         true},
        {"rewritten with its old time put back",
         [&](const test::TempFolder&, const QString& path) {
             const QByteArray name = QFile::encodeName(path);
             struct stat before {};
             ASSERT_EQ(stat(name.constData(), &before), 0);
             rewrite(path, QByteArray(original.size(), 'y'));
             const timespec times[2] = {before.st_atim, before.st_mtim};
             ASSERT_EQ(utimensat(AT_FDCWD, name.constData(), times, 0), 0);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const test::TempFolder t;
        const QString path = t.write(u"talk.pptx"_s, original);
        const DeckSnapshot deck(path);
        ASSERT_GE(deck.descriptor(), 0);
        // Later than the file's own time, whatever the file system's clock resolution.
        usleep(20000);
        c.meanwhile(t, path);
        EXPECT_EQ(deck.changed(), c.changed);
    }
}

TEST(DeckSnapshot, OnlyARegularFileIsOpened) {
    const test::TempFolder t;
    for (const QString& path :
         {t.mkdir(u"folder.pptx"_s), t.file(u"missing.pptx"_s), QStringLiteral("/dev/null")}) {
        SCOPED_TRACE(path.toStdString());
        const DeckSnapshot deck(path);
        EXPECT_EQ(deck.descriptor(), -1);
        EXPECT_FALSE(deck.changed());
    }
}

TEST(DeckSnapshot, HelpersAreHandedASealedCopyNeverTheUsersFile) {
    const test::TempFolder t;
    const QByteArray original("PK one deck, 28 bytes long..");
    const QString path = t.write(u"talk.pptx"_s, original);
    const QByteArray name = QFile::encodeName(path);
    struct stat before {};
    ASSERT_EQ(stat(name.constData(), &before), 0);
    const DeckSnapshot deck(path);
    const int handed = deck.descriptor();
    ASSERT_GE(handed, 0);
    struct stat copy {};
    ASSERT_EQ(fstat(handed, &copy), 0);
    EXPECT_FALSE(copy.st_dev == before.st_dev && copy.st_ino == before.st_ino)
        << "the user's own file is handed over";
    char bytes[64] = {};
    EXPECT_EQ(pread(handed, bytes, sizeof bytes, 0), original.size());
    EXPECT_EQ(QByteArray(bytes, static_cast<int>(original.size())), original);
    // Whoever holds it: no byte written, no size changed, and the user's file keeps its mode.
    EXPECT_EQ(pwrite(handed, "x", 1, 0), -1);
    EXPECT_NE(ftruncate(handed, 0), 0);
    EXPECT_NE(ftruncate(handed, 1 << 20), 0);
    fchmod(handed, 04777);
    struct stat after {};
    ASSERT_EQ(stat(name.constData(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
    // A copy made before a rewrite holds the bytes first read; the rewrite is still noticed.
    usleep(20000);
    rewrite(path, QByteArray(original.size(), 'x'));
    EXPECT_EQ(pread(handed, bytes, sizeof bytes, 0), original.size());
    EXPECT_EQ(QByteArray(bytes, static_cast<int>(original.size())), original);
    EXPECT_TRUE(deck.changed());
}

}  // namespace
}  // namespace dw
