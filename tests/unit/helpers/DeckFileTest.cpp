// What the helpers say about a path that is no readable deck, before LibreOffice sees it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

#include "office/DeckFile.h"
#include "support/TempFolder.h"

namespace dw::office {
namespace {

// deckFileProblem returns the whole sentence: "The file", the quoted path, then the reason. A
// readable regular file gives nullopt. A missing target, a dangling link, a path under a regular
// file and the empty path are all "could not be found". Other kinds are named.
TEST(DeckFileTest, SaysWhatAPathIsWhenItIsNoDeck) {
    test::TempFolder temp;
    const std::string deck = test::nativePath(temp.write(QStringLiteral("talk.pptx"), "PK"));
    const std::string fifo = test::nativePath(temp.file(QStringLiteral("x.pptx")));
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string loop = test::nativePath(temp.file(QStringLiteral("loop.pptx")));
    // A link naming itself: resolving it loops until the system reports too many levels of
    // symbolic links.
    ASSERT_EQ(symlink(loop.c_str(), loop.c_str()), 0);
    const std::string dangling = test::nativePath(temp.file(QStringLiteral("dangling.pptx")));
    ASSERT_EQ(symlink("gone.pptx", dangling.c_str()), 0);
    const std::string folder = test::nativePath(temp.mkdir(QStringLiteral("folder.pptx")));
    // A 300-character name is longer than the 255-byte name limit of common Linux file systems, so
    // opening it fails with a name-too-long error.
    const std::string longName =
        test::nativePath(temp.path()) + '/' + std::string(300, 'n') + ".pptx";
    const std::string underAFile = deck + "/inside.pptx";

    const struct {
        std::string path;
        std::string says;  // after "The file \"<path>\""
    } cases[] = {
        {test::nativePath(temp.file(QStringLiteral("gone.pptx"))), " could not be found."},
        {dangling, " could not be found."},
        {underAFile, " could not be found."},
        {"", " could not be found."},
        {fifo, " could not be opened: it is a named pipe, not a regular file."},
        {folder, " could not be opened: it is a folder, not a regular file."},
        {"/dev/null", " could not be opened: it is a device, not a regular file."},
        {loop, " could not be opened: too many levels of symbolic links."},
        {longName, " could not be opened: its name is too long."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(deckFileProblem(c.path), "The file \"" + c.path + "\"" + c.says);
    }
    // The file holds only "PK": contents are not judged here, and being an openable regular file
    // is enough.
    EXPECT_EQ(deckFileProblem(deck), std::nullopt);
}

// readRegularFile returns the contents, with "" for an empty file kept apart from nullopt. A pipe
// or a missing path gives nullopt.
TEST(DeckFileTest, ReadsRegularFilesOnlyAndNeverWaitsOnAPipe) {
    test::TempFolder temp;
    EXPECT_EQ(readRegularFile(test::nativePath(temp.write(QStringLiteral("a.pptx"), "deck"))),
              "deck");
    EXPECT_EQ(readRegularFile(test::nativePath(temp.write(QStringLiteral("empty.pptx")))), "");
    const std::string fifo = test::nativePath(temp.file(QStringLiteral("x.pptx")));
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // No writer ever opens the pipe: a blocking open would hang here.
    EXPECT_EQ(readRegularFile(fifo), std::nullopt);
    EXPECT_EQ(readRegularFile(test::nativePath(temp.file(QStringLiteral("gone.pptx")))),
              std::nullopt);
}

}  // namespace
}  // namespace dw::office
