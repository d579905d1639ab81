// Hostile file and folder names through dapplewick-cli: spaces, quotes, shell characters,
// leading dashes, newlines, several scripts, 250-character names. Each file is converted or
// reported, and none is misread as an option or as a second path: no picture appears under
// another name, nothing is written outside the output folder.
#include <gtest/gtest.h>

#include <QDir>

#include "RobustnessSupport.h"
#include "support/TempFolder.h"

namespace dw::test {
namespace {

using namespace Qt::StringLiterals;

struct HostileName {
    QString base;   // the file is base + ".pptx"
    bool fitsEach;  // base + "_Slide2.jpg" is a valid file name
};

std::vector<HostileName> hostileNameTable() {
    std::vector<HostileName> names = {
        {u"with space"_s, true},
        {u"  two  spaces  "_s, true},
        {u"it's"_s, true},
        {u"say \"cheese\""_s, true},
        {u"shell `x` $(touch pwned) ; & | > <"_s, true},
        {u"-o"_s, true},
        {u"--help"_s, true},
        {u"-m all"_s, true},
        {u"--"_s, true},
        {u"-"_s, true},
        {u"-x 3 -q 1"_s, true},
        {u"line\nbreak"_s, true},
        {u"tab\there"_s, true},
        {u"carriage\rreturn"_s, true},
        {u"Ελληνικά"_s, true},
        {u"русский текст"_s, true},
        {u"日本語のスライド"_s, true},
        {u"עברית"_s, true},
        {u"العربية"_s, true},
        {u"हिन्दी"_s, true},
        {u"emoji 🎉"_s, true},
        {u"e\u0301 combining"_s, true},
        {u"%20 percent %2F"_s, true},
        {u"hash#frag&amp"_s, true},
        {u"back\\slash"_s, true},
        {u"*star* [brackets] {braces}"_s, true},
        {u"several.dots.in.name"_s, true},
        // 250 characters with ".pptx": the combined picture's name (249) fits, a slide
        // picture's (256) does not and must be reported.
        {QString(245, u'a'), false},
        // 245 bytes in UTF-8: every picture name fits in 255 bytes.
        {QString(80, QChar(0x65E5)), true},
    };
    return names;
}

class HostileNames : public ::testing::Test {
  protected:
    TempFolder root;
    QString decks;  // a hostile folder name too
    QString out;
    QString cwd;
    QString tmp;
    std::vector<HostileName> names = hostileNameTable();

    void SetUp() override {
        decks = root.mkdir(u"-rf decks 'and' \"quotes\" ü 日本"_s);
        out = root.mkdir(u"out -o"_s);
        cwd = root.mkdir(u"cwd"_s);
        tmp = root.mkdir(u"tmp"_s);
        for (const HostileName& name : names) {
            QFile f(decks + QLatin1Char('/') + name.base + u".pptx"_s);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << name.base.toStdString();
            f.write(syntheticDeckText(2));
        }
    }

    ProgramRun run(const QStringList& arguments, const QString& workingFolder = {}) {
        return runCli(arguments, workingFolder.isEmpty() ? cwd : workingFolder,
                      {{u"DW_OFFICE_BACKEND"_s, u"synthetic"_s}, {u"TMPDIR"_s, tmp}});
    }

    // Every file converted under its own name, or reported by its full path; nothing else.
    void expectEachConvertedOrReported(const ProgramRun& r, const QString& mode) {
        ASSERT_FALSE(r.crashed);
        EXPECT_NE(r.exitCode, 2) << r.err.toStdString();
        QStringList expected;
        bool anyReported = false;
        for (const HostileName& name : names) {
            const QStringList pictures =
                mode == u"all"_s
                    ? QStringList{name.base + u".jpg"_s}
                    : QStringList{name.base + u"_Slide1.jpg"_s, name.base + u"_Slide2.jpg"_s};
            const bool fits = mode == u"all"_s || name.fitsEach;
            const QString path = decks + QLatin1Char('/') + name.base + u".pptx"_s;
            const bool reported = r.err.contains(u"dapplewick-cli: "_s + path + u": "_s);
            anyReported = anyReported || reported;
            if (fits) {
                EXPECT_FALSE(reported) << name.base.toStdString() << "\n" << r.err.toStdString();
                for (const QString& picture : pictures) {
                    EXPECT_TRUE(QFileInfo::exists(out + QLatin1Char('/') + picture))
                        << picture.toStdString();
                    expected << picture;
                }
            } else {
                EXPECT_TRUE(reported) << name.base.toStdString();
            }
        }
        EXPECT_EQ(r.exitCode, anyReported ? 1 : 0);
        expected.sort();
        EXPECT_EQ(entriesBelow(out), expected);
        EXPECT_TRUE(entriesBelow(cwd).isEmpty());
        EXPECT_TRUE(entriesBelow(tmp).isEmpty());
        EXPECT_EQ(entriesBelow(decks).size(), static_cast<qsizetype>(names.size()));
        QDir(out).removeRecursively();
        QDir().mkpath(out);
    }
};

TEST_F(HostileNames, GivenAsPathsAfterTheDoubleDash) {
    for (const QString& mode : {u"each"_s, u"all"_s}) {
        SCOPED_TRACE(mode.toStdString());
        QStringList arguments = {u"--quiet"_s, u"-m"_s, mode, u"-o"_s, out, u"--"_s};
        for (const HostileName& name : names) {
            arguments << decks + QLatin1Char('/') + name.base + u".pptx"_s;
        }
        expectEachConvertedOrReported(run(arguments), mode);
    }
}

TEST_F(HostileNames, GivenRelativeToTheWorkingFolder) {
    // Bare names in the decks' own folder: "-o.pptx", "--help.pptx" after "--" are files.
    QStringList arguments = {u"--quiet"_s, u"-m"_s, u"all"_s, u"--out"_s, out, u"--"_s};
    for (const HostileName& name : names) {
        arguments << name.base + u".pptx"_s;
    }
    expectEachConvertedOrReported(run(arguments, decks), u"all"_s);
}

TEST_F(HostileNames, FoundInAFolder) {
    for (const QString& mode : {u"each"_s, u"all"_s}) {
        SCOPED_TRACE(mode.toStdString());
        expectEachConvertedOrReported(
            run({u"--quiet"_s, u"-m"_s, mode, u"-o"_s, out, u"--"_s, decks}), mode);
    }
}

// Before "--", a dashed name is an option, never a guess at a file: one that does not exist,
// or takes no such value, is bad usage and converts nothing; "-o.pptx" is "-o" with ".pptx"
// stuck to it, an output folder that is made like any other.
TEST_F(HostileNames, ADashedNameBeforeTheDoubleDashIsAnOption) {
    for (const QString& dashed : {u"--help.pptx"_s, u"-m all.pptx"_s}) {
        const ProgramRun r = run({u"-o"_s, out, decks + u"/with space.pptx"_s, dashed});
        EXPECT_EQ(r.exitCode, 2) << dashed.toStdString() << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.startsWith(u"dapplewick-cli: "_s)) << r.err.toStdString();
        EXPECT_TRUE(entriesBelow(out).isEmpty());
    }
    const ProgramRun r =
        run({u"--quiet"_s, u"-o"_s, out, decks + u"/with space.pptx"_s, u"-o.pptx"_s});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(entriesBelow(out).isEmpty());
    EXPECT_EQ(entriesBelow(cwd), QStringList({u".pptx"_s, u".pptx/with space_Slide1.jpg"_s,
                                              u".pptx/with space_Slide2.jpg"_s}));
}

}  // namespace
}  // namespace dw::test
