/*
 * Checks how dropped paths become list entries. expandDroppedPaths handles the items in the order
 * given: files are appended as they are and folders are replaced by their files, each subfolder's
 * files following as a later group. Paths that no longer exist are passed through, and repeats are
 * kept. localPathsOf keeps only local file URLs from drag data.
 */
#include <gtest/gtest.h>

#include <QMimeData>
#include <QUrl>

#include "filelist/DroppedPaths.h"
#include "filelist/MemoryFileList.h"
#include "report/FailureSink.h"
#include "support/ScriptedDialogs.h"
#include "support/TempFolder.h"
#include "unit/filelist/FileListTestSupport.h"

namespace dw {
namespace {

TEST(DroppedPaths, FilesAsGivenFoldersExpandedInPlaceInTheGivenOrder) {
    test::TempFolder tmp;
    const QString docx = tmp.write(QStringLiteral("report.docx"));
    const QString folder = tmp.mkdir(QStringLiteral("F"));
    tmp.write(QStringLiteral("F/a.pptx"));
    tmp.write(QStringLiteral("F/~$a.pptx"));
    tmp.write(QStringLiteral("F/notes.txt"));
    tmp.write(QStringLiteral("F/.hidden"));                        // hidden+archive
    test::makeReadOnly(tmp.write(QStringLiteral("F/.readonly")));  // hidden, read-only
    tmp.write(QStringLiteral("F/sub/b.ppt"));
    tmp.write(QStringLiteral("G/g.ppt"));
    // The double slash and the missing file are both kept verbatim: no normalising and no
    // existence check.
    const QString vanished = tmp.path() + QStringLiteral("//gone.ppt");

    test::ScriptedDialogs dialogs;
    ReportBoxes reports(dialogs);
    MemoryFileList list;
    // F is given with a trailing slash and G without one, so both forms are expanded.
    expandDroppedPaths(
        {docx, folder + QLatin1Char('/'), vanished, tmp.file(QStringLiteral("G")), docx}, list,
        reports);

    // In F, "~$a.pptx" and the hidden archive file are left out, while the read-only hidden file
    // and notes.txt are kept, so there is no extension filter. The files of F/sub form their own
    // group after F's own files, and docx appears twice.
    EXPECT_TRUE(test::inGroups(list.paths(), {{docx},
                                              {tmp.file(QStringLiteral("F/a.pptx")),
                                               tmp.file(QStringLiteral("F/notes.txt")),
                                               tmp.file(QStringLiteral("F/.readonly"))},
                                              {tmp.file(QStringLiteral("F/sub/b.ppt"))},
                                              {vanished},
                                              {tmp.file(QStringLiteral("G/g.ppt"))},
                                              {docx}}));
    // The missing path raises no dialog.
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST(DroppedPaths, OnlyLocalFileUrlsCountAsAFileList) {
    QMimeData text;
    text.setText(QStringLiteral("/tmp/a.pptx"));
    // Plain text does not count as a file list, and a null pointer yields an empty list.
    EXPECT_TRUE(localPathsOf(&text).isEmpty());
    EXPECT_TRUE(localPathsOf(nullptr).isEmpty());

    QMimeData web;
    web.setUrls({QUrl(QStringLiteral("https://example.invalid/a.pptx"))});
    EXPECT_TRUE(localPathsOf(&web).isEmpty());

    QMimeData mixed;
    mixed.setUrls({QUrl::fromLocalFile(QStringLiteral("/talks/b.ppt")),
                   QUrl(QStringLiteral("https://example.invalid/a.pptx")),
                   QUrl::fromLocalFile(QStringLiteral("/talks/a.ppt"))});
    // The web URL is dropped while the local paths keep their order, b before a.
    EXPECT_EQ(localPathsOf(&mixed),
              QStringList({QStringLiteral("/talks/b.ppt"), QStringLiteral("/talks/a.ppt")}));
}

}  // namespace
}  // namespace dw
