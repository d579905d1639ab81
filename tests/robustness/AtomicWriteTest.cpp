// Writing a picture whose name is near the file-name length limit: the temporary file beside
// it must not need a longer name than the picture itself.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace dw::test
