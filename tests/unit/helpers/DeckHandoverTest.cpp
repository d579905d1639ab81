// How a jailed helper reaches the presentation it is handed: a working copy in its profile,
// under the presentation's own name, gone with the next one; and the words for a path that
// is no presentation, as the helper would say them had it opened the path itself.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "office/DeckFile.h"
#include "office/DeckHandover.h"
#include "office/OfficeBackend.h"
#include "support/TempFolder.h"

namespace dw::office {
namespace {

using namespace Qt::StringLiterals;

UniqueFd opened(const std::string& path) {
    return UniqueFd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
}

std::string failureOf(DeckHandover& decks, const std::string& path, UniqueFd fd) {
    try {
        decks.prepare(path, std::move(fd));
    } catch (const BackendFailure& failure) {
        return failure.what();
    }
    return "no failure";
}

class DeckHandoverTest : public ::testing::Test {
  protected:
    test::TempFolder temp;
    std::string copies = test::nativePath(temp.mkdir(u"profile"_s)) + "/documents";
    std::string first = test::nativePath(temp.write(u"decks/talk #1 ü.pptx"_s, "first deck"));
    std::string second =
        test::nativePath(temp.write(u"decks/other.odp"_s, QByteArray(300000, 'x')));

    QStringList copiesThere() const {
        return QDir(temp.file(u"profile/documents"_s)).entryList(QDir::Files | QDir::Hidden);
    }
};

TEST_F(DeckHandoverTest, OpensAWorkingCopyUnderTheDecksOwnNameOneAtATime) {
    DeckHandover decks(copies);
    const std::string copy = decks.prepare(first, opened(first));
    EXPECT_EQ(copy, copies + "/talk #1 ü.pptx");
    EXPECT_EQ(readRegularFile(copy), std::optional<std::string>("first deck"));

    const std::string next = decks.prepare(second, opened(second));
    EXPECT_EQ(readRegularFile(next)->size(), 300000u);
    EXPECT_EQ(copiesThere(), QStringList{u"other.odp"_s});
    decks.release();
    EXPECT_TRUE(copiesThere().isEmpty());
    EXPECT_EQ(readRegularFile(second)->size(), 300000u) << "the deck itself is untouched";
}

TEST_F(DeckHandoverTest, SaysWhyAPresentationCannotBeReached) {
    DeckHandover decks(copies);
    const std::string missing = test::nativePath(temp.file(u"decks/gone.pptx"_s));
    const std::string folder = test::nativePath(temp.mkdir(u"decks/folder.pptx"_s));
    // Nothing handed over: the words for what the path is.
    EXPECT_EQ(failureOf(decks, missing, UniqueFd()), *deckFileProblem(missing));
    EXPECT_EQ(failureOf(decks, folder, UniqueFd()), *deckFileProblem(folder));
    EXPECT_EQ(failureOf(decks, first, UniqueFd()),
              "The file \"" + first +
                  "\" could not be read: it was not handed to the presentation application.");
    EXPECT_EQ(failureOf(decks, first, opened(test::nativePath(temp.path()))),
              "The file \"" + first +
                  "\" could not be read: it was not handed to the presentation application.");
    EXPECT_TRUE(copiesThere().isEmpty());
    // What is handed over is the deck, whatever the path names by now: the helper's own view
    // of the file system does not show the user's folders.
    EXPECT_EQ(failureOf(decks, missing, opened(first)), "no failure");
}

TEST_F(DeckHandoverTest, WithoutACopyFolderThePresentationIsOpenedWhereItIsIfStillTheSame) {
    DeckHandover decks("");
    EXPECT_EQ(decks.prepare(first, opened(first)), first);
    EXPECT_EQ(decks.prepare(first, UniqueFd()), first);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(copies)));

    // The file handed over, then another renamed over its name, or its name gone: the helper
    // would read another deck than the one handed over, or none.
    const std::string third = test::nativePath(temp.write(u"decks/third.pptx"_s, "third"));
    const std::string newer = test::nativePath(temp.write(u"decks/newer.pptx"_s, "newer"));
    UniqueFd handed = opened(third);
    ASSERT_EQ(rename(newer.c_str(), third.c_str()), 0);
    EXPECT_EQ(failureOf(decks, third, std::move(handed)),
              "The file \"" + third + "\" was replaced while it was being converted.");
    handed = opened(third);
    ASSERT_EQ(unlink(third.c_str()), 0);
    EXPECT_EQ(failureOf(decks, third, std::move(handed)), *deckFileProblem(third));
}

}  // namespace
}  // namespace dw::office
