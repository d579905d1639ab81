/*
 * Tests of OutputNaming, which turns a JobFile, its list index and JobOptions into FileNames: the
 * output folder prefix, the base written, the base shown, a notice and an optional refusal. Each
 * test reuses one OutputNaming across calls, so names already given and the last folder used carry
 * over to the next file. The tests cover the folder each OutputRule picks, a mirrored tree that
 * creates folders only for files really converted and refuses files outside its root, and uploaded
 * files written under their stored name but shown under the name they were given.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "job/OutputNaming.h"
#include "support/QtPrinters.h"
#include "support/TempFolder.h"

namespace dw {
namespace {

using test::TempFolder;

// Sets only the placement fields; folder and root stay empty for rules that do not read them.
JobOptions rule(OutputRule output, const QString& folder = {}, const QString& root = {}) {
    JobOptions options;
    options.output = output;
    options.folder = folder;
    options.treeRoot = root;
    return options;
}

JobFile fileAt(const QString& path) {
    JobFile file;
    file.path = path;
    return file;
}

// The calls must stay in this order: the KeepPrevious file is expected in "/e" only because the
// BesideSource call just before it went there.
TEST(OutputNaming, EachRuleGivesItsFolder) {
    OutputNaming naming(BaseNames::Window, PictureFormat::Jpeg);
    const FileNames toFolder =
        naming.name(fileAt(QStringLiteral("/d/a.pptx")), 0,
                    rule(OutputRule::ToFolder, QStringLiteral("/out")), false);
    // cleanPath drops the trailing separator the prefix may carry, so the folder can be compared
    // as a plain path.
    EXPECT_EQ(QDir::cleanPath(toFolder.prefix), QStringLiteral("/out"));
    const FileNames beside =
        naming.name(fileAt(QStringLiteral("/e/b.pptx")), 1, rule(OutputRule::BesideSource), false);
    EXPECT_EQ(QDir::cleanPath(beside.prefix), QStringLiteral("/e"));
    // Nowhere chosen: wherever the file before went.
    const FileNames previous =
        naming.name(fileAt(QStringLiteral("/f/c.pptx")), 2, rule(OutputRule::KeepPrevious), false);
    EXPECT_EQ(QDir::cleanPath(previous.prefix), QStringLiteral("/e"));
    // No refusal even though KeepPrevious gives no folder of its own.
    EXPECT_FALSE(previous.refusal);
}

TEST(OutputNaming, AMirroredTreeIsMadeForConvertedFilesAndRefusesOutsiders) {
    TempFolder root;
    TempFolder out;
    root.mkdir(QStringLiteral("a/b"));
    const JobOptions mirror = rule(OutputRule::MirrorTree, out.path(), root.path());
    OutputNaming naming(BaseNames::Visible, PictureFormat::Jpeg);

    JobFile elsewhere = fileAt(root.file(QStringLiteral("a/b/x.pptx")));
    elsewhere.namedOnly = true;  // another share converts it: no folder is made for it
    // Its base is still claimed, which is why the converted file below is qualified.
    const FileNames named = naming.name(elsewhere, 0, mirror, false);
    // The mirror folder a/b must not exist until a converted file needs it.
    EXPECT_FALSE(QDir(out.file(QStringLiteral("a/b"))).exists());

    const FileNames converted =
        naming.name(fileAt(root.file(QStringLiteral("a/b/x.odp"))), 1, mirror, false);
    EXPECT_TRUE(QDir(out.file(QStringLiteral("a/b"))).exists());
    EXPECT_EQ(QDir::cleanPath(converted.prefix), out.file(QStringLiteral("a/b")));
    // The name the other share took stays taken.
    EXPECT_EQ(named.base, QStringLiteral("x"));
    EXPECT_EQ(converted.base, QStringLiteral("x (odp)"));
    EXPECT_FALSE(converted.notice.isEmpty());

    // A source outside treeRoot has no place in the mirror, so it is refused rather than named.
    const FileNames outside =
        naming.name(fileAt(QStringLiteral("/elsewhere/y.pptx")), 2, mirror, false);
    ASSERT_TRUE(outside.refusal);
    EXPECT_TRUE(outside.refusal->description().contains(QStringLiteral("not inside")));
}

TEST(OutputNaming, StoredFilesAreWrittenUnderTheirOwnNameAndShownUnderTheirGivenOne) {
    OutputNaming naming(BaseNames::Visible, PictureFormat::Jpeg);
    const JobOptions folder = rule(OutputRule::ToFolder, QStringLiteral("/req"));
    QStringList shown;
    for (int i = 0; i < 3; ++i) {
        JobFile file = fileAt(QStringLiteral("/req/upload-%1.pptx").arg(i + 1));
        // StoredAs is given the stored name, then the given name; files 1 and 2 share "talk.pptx"
        // and file 3 has no extension.
        file.storedAs = StoredAs{QStringLiteral("upload-%1").arg(i + 1),
                                 i < 2 ? QStringLiteral("talk.pptx") : QStringLiteral("notes")};
        const FileNames names = naming.name(file, static_cast<std::size_t>(i), folder, false);
        // The written base is the stored name, unique per upload, so no clash arises and no notice
        // is given.
        EXPECT_EQ(names.base, QStringLiteral("upload-%1").arg(i + 1));
        EXPECT_TRUE(names.notice.isEmpty());
        // Shown names still meet: the second "talk" becomes "talk (2)", while "notes" keeps its
        // whole name.
        shown << names.shownBase;
    }
    EXPECT_EQ(shown, (QStringList{QStringLiteral("talk"), QStringLiteral("talk (2)"),
                                  QStringLiteral("notes")}));
}

}  // namespace
}  // namespace dw
