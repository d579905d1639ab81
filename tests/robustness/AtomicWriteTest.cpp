// Writing a picture whose name is near the file-name length limit: the temporary file beside
// it must not need a longer name than the picture itself. A full or read-only disk (a tmpfs
// mounted by the test; root only) fails every write into it, and says so.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include <QDir>
#include <QFile>

#include "RobustnessSupport.h"
#include "support/TempFolder.h"
#include "util/AtomicWrite.h"

namespace dw::test {
namespace {

TEST(AtomicWrite, NamesUpToTheLengthLimit) {
    TempFolder folder;
    for (const int length : {1, 200, 247, 248, 250, 255}) {
        const QString name = QString(length - 4, QLatin1Char('n')) + QStringLiteral(".jpg");
        const QString path = folder.file(name);
        const QByteArray bytes = QByteArray::number(length);
        EXPECT_TRUE(writeFileAtomically(path, bytes.constData(), static_cast<size_t>(bytes.size())))
            << length;
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << length;
        EXPECT_EQ(f.readAll(), bytes);
    }
    // 256 bytes is no name at all: refused, and nothing left behind.
    const QString tooLong = folder.file(QString(252, QLatin1Char('n')) + QStringLiteral(".jpg"));
    EXPECT_FALSE(writeFileAtomically(tooLong, "x", 1));
    EXPECT_EQ(entriesBelow(folder.path()).size(), 6);
    // Multi-byte names count in bytes: 83 three-byte characters and ".jpg" make 253.
    const QString wide = folder.file(QString(83, QChar(0x65E5)) + QStringLiteral(".jpg"));
    EXPECT_TRUE(writeFileAtomically(wide, "w", 1));
}

TEST(AtomicWrite, AFullOrReadOnlyDiskIsACauseThatRecurs) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to mount a tmpfs";
    }
    TempFolder work;
    const QString disk = work.mkdir(QStringLiteral("disk"));
    QString why;
    if (!mountTinyFilesystem(disk, QStringLiteral("64k"), &why)) {
        GTEST_SKIP() << why.toStdString();
    }
    const std::unique_ptr<const QString, void (*)(const QString*)> mounted(
        &disk, [](const QString* folder) { unmountFolder(*folder); });
    const QByteArray big(256 * 1024, 'x');
    const WriteResult full =
        writeFileAtomically(disk + QStringLiteral("/big.jpg"), big.constData(), big.size());
    EXPECT_EQ(full.error, ENOSPC);
    EXPECT_TRUE(full.recurs);
    EXPECT_TRUE(entriesBelow(disk).isEmpty());

    ASSERT_EQ(::mount(nullptr, QFile::encodeName(disk).constData(), nullptr, MS_REMOUNT | MS_RDONLY,
                      nullptr),
              0);
    const WriteResult readOnly = writeFileAtomically(disk + QStringLiteral("/small.jpg"), "x", 1);
    EXPECT_EQ(readOnly.error, EROFS);
    EXPECT_TRUE(readOnly.recurs);
}

}  // namespace
}  // namespace dw::test
