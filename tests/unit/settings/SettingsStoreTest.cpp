/*
 * Checks that SettingsStore reads and writes single keys of an INI file. An absent key gives the
 * caller's default, a write reaches the disk at once, and any text of codes 1..255 reads back
 * unchanged. A file Qt cannot parse is copied aside as .damaged, then .damaged.2 and so on, and
 * the store then acts as if the file were empty. A hand-written file that Qt can read is left
 * alone. The SettingValues converters from text to 16- and 32-bit integers and to truth values are
 * checked too.
 */
#include <gtest/gtest.h>

#include <random>

#include <QFile>
#include <QSettings>

#include "report/Failure.h"
#include "settings/SettingValues.h"
#include "settings/SettingsStore.h"
#include "support/TempFolder.h"

namespace dw {
namespace {

TEST(SettingsStore, AbsentKeysGiveTheDefaultAndWritesPersist) {
    test::TempFolder t;
    const QString ini = t.file(QStringLiteral("Dapplewick.ini"));
    {
        const SettingsStore store(ini);
        EXPECT_EQ(store.readSetting(QStringLiteral("Slider1"), QStringLiteral("85")),
                  QStringLiteral("85"));
        EXPECT_TRUE(store.writeSetting(QStringLiteral("Slider1"), QStringLiteral("60")));
        EXPECT_TRUE(store.writeSetting(QStringLiteral("Folder"), QStringLiteral("/tmp/out/")));
    }
    // A second store on the same file (another running copy) sees the values at once.
    const SettingsStore other(ini);
    EXPECT_EQ(other.readSetting(QStringLiteral("Slider1"), QStringLiteral("85")),
              QStringLiteral("60"));
    EXPECT_EQ(other.readSetting(QStringLiteral("Folder")), QStringLiteral("/tmp/out/"));
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Keys live under the program's own section header, not Qt's [General].
    EXPECT_TRUE(file.readAll().contains("[Dapplewick]"));
}

TEST(SettingsStore, EveryCharacterCodeFrom1To255RoundTrips) {
    test::TempFolder t;
    const SettingsStore store(t.file(QStringLiteral("s.ini")));
    QString all;
    for (int code = 1; code <= 255; ++code) {
        // Code 0 is left out; the range matches what scrambleText emits.
        all += QChar(code);
    }
    // The text holds INI separators, quotes, a backslash, brackets, a comment mark and trailing
    // spaces, plus a character above 255.
    const QString tricky = QStringLiteral("a;b=c,d \"q\" \\x [s] #h  ") + QString(QChar(0x4f1a));
    // QString() comes last: an empty value must read back empty, not as the default "absent".
    for (const QString& text : {all, tricky, QStringLiteral(" lead and trail "), QString()}) {
        ASSERT_TRUE(store.writeSetting(QStringLiteral("Snapshot"), text));
        EXPECT_EQ(store.readSetting(QStringLiteral("Snapshot"), QStringLiteral("absent")), text);
    }
}

// An unreadable file gives "<missing>", so a comparison with expected bytes fails visibly instead
// of matching an empty array.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

TEST(SettingsStore, ADamagedFileIsKeptBesideAndTheDefaultsApply) {
    // The fixed seed 11 makes the noise the same on every run.
    std::mt19937 random(11);
    QByteArray noise;
    for (int i = 0; i < 300; ++i) {
        noise.append(static_cast<char>(random() & 0xFF));
    }
    // The file ends partway through a section header, as after an interrupted write.
    const QByteArray cutOff("[Dapplewick]\nSlider1=60\n[Dapplew");
    test::TempFolder t;
    const QString ini = t.file(QStringLiteral("Dapplewick.ini"));
    // One store serves every case, so damage must be detected on each call and not only when the
    // store is built.
    const SettingsStore store(ini);
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* keptAs;
    };
    // The second case is kept as .damaged.2 because .damaged already exists from the first.
    for (const Case& c : {Case{"random bytes", noise, "Dapplewick.ini.damaged"},
                          Case{"a cut-off section", cutOff, "Dapplewick.ini.damaged.2"}}) {
        SCOPED_TRACE(c.what);
        // This overwrites the file the store rebuilt in the previous round.
        t.write(QStringLiteral("Dapplewick.ini"), c.bytes);
        EXPECT_EQ(store.readSetting(QStringLiteral("Slider1"), QStringLiteral("85")),
                  QStringLiteral("85"));
        // The kept copy holds the damaged bytes exactly.
        EXPECT_EQ(readAll(t.file(QLatin1String(c.keptAs))), c.bytes);
        EXPECT_TRUE(store.writeSetting(QStringLiteral("Slider1"), QStringLiteral("70")));
        // The write starts a new file, so the value just written reads back.
        EXPECT_EQ(store.readSetting(QStringLiteral("Slider1")), QStringLiteral("70"));
    }
    // A damaged file met first by a write is kept all the same, and the write succeeds.
    t.write(QStringLiteral("Dapplewick.ini"), noise);
    EXPECT_TRUE(store.writeSetting(QStringLiteral("Combo"), QStringLiteral("2")));
    // This is the third damaged file in the folder, so it becomes .damaged.3.
    EXPECT_EQ(readAll(t.file(QStringLiteral("Dapplewick.ini.damaged.3"))), noise);
    // The rebuilt file holds only Combo, so Slider1 is back to the default 85.
    EXPECT_EQ(store.readSetting(QStringLiteral("Slider1"), QStringLiteral("85")),
              QStringLiteral("85"));
    EXPECT_EQ(store.readSetting(QStringLiteral("Combo")), QStringLiteral("2"));
}

// Qt keeps a file it has parsed in the process and says nothing of what was wrong with it to a
// second reader; the program reads its settings file once before the store does (to find its
// name). A damaged file is found all the same, and kept.
TEST(SettingsStore, ADamagedFileIsFoundAfterAnotherReaderHasSeenIt) {
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"a section header without its ]", "[Dapplewick\nSlider1=60\nCombo=2\n"},
        {"a line that is neither key nor section", "[Dapplewick]\nSlider1=60\nnonsense\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempFolder t;
        const QString ini = t.write(QStringLiteral("Dapplewick.ini"), c.bytes);
        // Qt parses the file in this process first, as program start-up does.
        QSettings(ini, QSettings::IniFormat).allKeys();  // the earlier reader
        const SettingsStore store(ini);
        EXPECT_EQ(store.readSetting(QStringLiteral("Slider1"), QStringLiteral("85")),
                  QStringLiteral("85"));
        EXPECT_EQ(readAll(t.file(QStringLiteral("Dapplewick.ini.damaged"))), c.bytes);
        EXPECT_TRUE(store.writeSetting(QStringLiteral("Slider1"), QStringLiteral("70")));
        EXPECT_EQ(store.readSetting(QStringLiteral("Slider1")), QStringLiteral("70"));
        // Combo=2 from the damaged file is not carried into the new file.
        EXPECT_EQ(store.readSetting(QStringLiteral("Combo"), QStringLiteral("0")),
                  QStringLiteral("0"));
    }
}

TEST(SettingsStore, AFileWrittenByHandThatQtReadsIsNoDamage) {
    test::TempFolder t;
    // Comment and blank lines, a [General] section, a padded header, a quoted value with ';' and a
    // backslash continuation are all syntax Qt reads.
    const QString ini = t.write(QStringLiteral("Dapplewick.ini"),
                                "; kept by hand\n\n[General]\n  [Dapplewick]  \nSlider1=60\n"
                                "Folder=\"/a;b\"\nSnapshot=first \\\nsecond=part\n");
    const SettingsStore store(ini);
    EXPECT_EQ(store.readSetting(QStringLiteral("Slider1"), QStringLiteral("85")),
              QStringLiteral("60"));
    // A readable file is not copied aside.
    EXPECT_FALSE(QFile::exists(t.file(QStringLiteral("Dapplewick.ini.damaged"))));
}

TEST(SettingValues, Conversions) {
    struct Case {
        const char* text;
        qint32 value;
    };
    // Surrounding spaces are allowed, and halves round to the even neighbour: 2.5 -> 2, 3.5 -> 4,
    // -1.5 -> -2.
    for (const Case& c :
         {Case{"85", 85}, Case{"0", 0}, Case{" 12 ", 12}, Case{"2.5", 2}, Case{"3.5", 4},
          Case{"-1.5", -2}, Case{"32767", 32767}, Case{"-32768", -32768}}) {
        EXPECT_EQ(toInteger16(QString::fromLatin1(c.text)), c.value) << c.text;
        EXPECT_EQ(toInteger32(QString::fromLatin1(c.text)), c.value) << c.text;
    }
    EXPECT_EQ(toInteger32(QStringLiteral("100000")), 100000);

    // Returns the Failure number, or 0 when the conversion succeeds.
    auto failureNumber = [](auto convert, const char* text) {
        try {
            convert(QString::fromLatin1(text));
        } catch (const Failure& f) {
            return f.number();
        }
        return 0;
    };
    EXPECT_EQ(failureNumber(toInteger16, "abc"), kErrTypeMismatch);
    // An empty text is a type mismatch, not zero.
    EXPECT_EQ(failureNumber(toInteger16, ""), kErrTypeMismatch);
    EXPECT_EQ(failureNumber(toInteger16, "32768"), kErrOverflow);
    // 32767.5 rounds to 32768, one past the 16-bit top, so rounding happens before the range
    // check.
    EXPECT_EQ(failureNumber(toInteger16, "32767.5"), kErrOverflow);
    // 3000000000 is past 2147483647, the 32-bit top.
    EXPECT_EQ(failureNumber(toInteger32, "3000000000"), kErrOverflow);
    EXPECT_EQ(failureNumber(toTruth, "maybe"), kErrTypeMismatch);

    EXPECT_TRUE(toTruth(QStringLiteral("True")));
    EXPECT_FALSE(toTruth(QStringLiteral("False")));
    EXPECT_TRUE(toTruth(QStringLiteral("true")));
    // -1 counts as true and 0 as false, besides the words in either case.
    EXPECT_TRUE(toTruth(QStringLiteral("-1")));
    EXPECT_FALSE(toTruth(QStringLiteral("0")));
    // truthWord gives capitalised words, which toTruth reads back.
    EXPECT_EQ(truthWord(true), QStringLiteral("True"));
    EXPECT_EQ(truthWord(false), QStringLiteral("False"));
}

}  // namespace
}  // namespace dw
