/*
 * Builds a ZipStream from files on disk, reads the whole archive through its positional read in
 * pieces, and has the unzip program unpack the result. Each unpacked entry must match the bytes
 * that were written. The same stream is read twice, with small and with large pieces, and each
 * read must come to exactly size() bytes. A second test checks that a missing file makes make fail
 * and fills in the error text.
 */
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "server/http/ZipStream.h"

namespace dw::server {
namespace {

// Each read passes its own position, so the stream can be read again from the start. The loop ends
// at the first read that returns 0, or a negative value, which EXPECT_GE reports.
QByteArray readAll(ZipStream& zip, std::size_t piece) {
    QByteArray out;
    std::vector<char> buffer(piece);
    for (quint64 pos = 0;;) {
        const qint64 n = zip.read(pos, buffer.data(), buffer.size());
        EXPECT_GE(n, 0);
        if (n <= 0) {
            return out;
        }
        out.append(buffer.data(), n);
        pos += static_cast<quint64>(n);
    }
}

// The archive is read by unzip as it was laid out: every entry whole, under its name.
TEST(ZipStream, AnArchiveUnzipReads) {
    QTemporaryDir folder;
    // 100000 bytes are more than one 65536-byte read, so this entry is split across reads.
    const QByteArray first(100000, 'a');
    const QByteArray second("second \xc3\xbc");
    const std::vector<std::pair<QString, QByteArray>> files = {
        {QStringLiteral("talk_Slide1.jpg"), first},
        {QStringLiteral("\u00fcber (2)_Slide1.jpg"), second},
        {QStringLiteral("empty.jpg"), QByteArray()}};
    std::vector<ZipStream::Entry> entries;
    int n = 0;
    for (const auto& [name, data] : files) {
        // The files on disk are named 1, 2 and 3, so the names inside the archive can only come
        // from the entries.
        const QString path = folder.filePath(QString::number(++n));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(data);
        entries.push_back({name, path});
    }
    QString error;
    const std::unique_ptr<ZipStream> zip = ZipStream::make(entries, &error);
    ASSERT_TRUE(zip) << error.toStdString();
    // The second pass reads the same ZipStream object, which checks that reading it does not use
    // it up.
    for (const std::size_t piece : {std::size_t{7}, std::size_t{65536}}) {
        const QByteArray archive = readAll(*zip, piece);
        ASSERT_EQ(static_cast<quint64>(archive.size()), zip->size());
        const QString zipPath = folder.filePath(QStringLiteral("out.zip"));
        QFile out(zipPath);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(archive);
        out.close();
        // Each piece size unpacks into its own folder, so the second pass cannot see files from
        // the first.
        const QString into = folder.filePath(QStringLiteral("x%1").arg(piece));
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"),
                    {QStringLiteral("-q"), zipPath, QStringLiteral("-d"), into});
        // The test is skipped, not failed, where unzip cannot be started.
        if (!unzip.waitForStarted()) {
            GTEST_SKIP() << "unzip is not installed";
        }
        ASSERT_TRUE(unzip.waitForFinished());
        ASSERT_EQ(unzip.exitCode(), 0) << unzip.readAllStandardError().toStdString();
        for (const auto& [name, data] : files) {
            QFile in(QDir(into).filePath(name));
            ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << name.toStdString();
            EXPECT_EQ(in.readAll(), data);
        }
    }
}

TEST(ZipStream, AFileThatCannotBeReadIsSaid) {
    QString error;
    EXPECT_FALSE(
        ZipStream::make({{QStringLiteral("a.jpg"), QStringLiteral("/nonexistent/a")}}, &error));
    EXPECT_FALSE(error.isEmpty());
}

}  // namespace
}  // namespace dw::server
