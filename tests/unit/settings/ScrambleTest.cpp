/*
 * Checks scrambleText and unscrambleText. Scrambling works on the UTF-8 bytes of a text and adds
 * the key's character codes, cycling through an eight-character key. Any sum above 255 has 255
 * subtracted, so each byte gives one output character with a code in 1..255. A text over 32767
 * characters, or a scrambled text holding a code above 255, raises a Failure. A scrambled text
 * must also come back unchanged from SettingsStore.
 */
#include <gtest/gtest.h>

#include <QString>

#include "report/Failure.h"
#include "settings/Scramble.h"
#include "settings/SettingsStore.h"
#include "support/TempFolder.h"

namespace dw {
namespace {

TEST(scrambleText, RoundTripsAnyPathWithTheSampleKey) {
    // The cases cover the empty text, ASCII, Latin and CJK letters, DEL, and a character outside
    // the BMP (four UTF-8 bytes), so every UTF-8 byte length is tried.
    const QString texts[] = {
        QString(),
        QStringLiteral("abc"),
        QStringLiteral("/opt/dapplewick/Samples/A.pptx|/opt/dapplewick/Samples/B.ppt"),
        QStringLiteral("/home/zoë/Präsentationen/日本語 deck.odp|/tmp/ÿ~\x7f"),
        QString::fromUtf16(u"/emoji/\U0001F600.pptx"),
    };
    for (const QString& text : texts) {
        const QString scrambled = scrambleText(text, kSampleKey);
        // Sizes are compared with the UTF-8 byte count, not the QString length, because each byte
        // becomes one character.
        EXPECT_EQ(scrambled.size(), text.toUtf8().size()) << text.toStdString();
        for (const QChar ch : scrambled) {
            // Each code must lie in 1..255 so the result can be stored as text and given back to
            // unscrambleText, which refuses codes above 255.
            EXPECT_GE(ch.unicode(), 1);
            EXPECT_LE(ch.unicode(), 255);
        }
        EXPECT_EQ(unscrambleText(scrambled, kSampleKey), text) << text.toStdString();
    }
}

TEST(scrambleText, AddsKeyCodesAndWrapsBy255) {
    // 'a' + 't' = 97 + 116 = 213; 'b' + 'o' = 98 + 111 = 209; 'c' + 'l' = 99 + 108 = 207.
    EXPECT_EQ(scrambleText(QStringLiteral("abc"), kSampleKey),
              QString::fromUtf16(u"\u00d5\u00d1\u00cf"));
    // The byte 0xC3 of "é" plus 't' = 195 + 116 = 311 comes out as 311 - 255 = 56, not 55.
    const QString scrambled = scrambleText(QStringLiteral("é"), kSampleKey);
    // "é" is two UTF-8 bytes, C3 A9, so it scrambles to two characters.
    ASSERT_EQ(scrambled.size(), 2);
    EXPECT_EQ(scrambled.at(0).unicode(), 56);
    // 0xA9 + 'o' = 169 + 111 = 280 -> 25.
    EXPECT_EQ(scrambled.at(1).unicode(), 25);
    // A sum of exactly 255 stays 255 (the wrap subtracts only above 255): "Đ" is C4 90, and
    // 0x90 + 'o' = 144 + 111 = 255.
    EXPECT_EQ(scrambleText(QStringLiteral("Đ"), kSampleKey).at(1).unicode(), 255);
}

TEST(scrambleText, KeyCyclesAfterEightCharacters) {
    const QString nine = QStringLiteral("aaaaaaaaa");
    const QString scrambled = scrambleText(nine, kSampleKey);
    // Index 8 reuses key index 0, because 8 mod 8 = 0.
    EXPECT_EQ(scrambled.at(0), scrambled.at(8));  // both used the key's 't'
    // Index 1 uses the key's second character, so equal plain bytes scramble to different codes.
    EXPECT_NE(scrambled.at(0), scrambled.at(1));
}

TEST(scrambleText, RefusesTextsLongerThan32767) {
    const QString longest(32767, QLatin1Char('a'));
    // 32767 is the longest text accepted; this ASCII text has as many bytes as characters.
    EXPECT_EQ(unscrambleText(scrambleText(longest, kSampleKey), kSampleKey), longest);
    const QString tooLong(32768, QLatin1Char('a'));
    try {
        scrambleText(tooLong, kSampleKey);
        FAIL() << "no failure";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.number(), kErrOverflow);
    }
    // unscrambleText applies the same length limit to its input.
    EXPECT_THROW(unscrambleText(tooLong, kSampleKey), Failure);
}

TEST(scrambleText, UnscrambleRefusesCodesAbove255) {
    // No single byte plus a key code can scramble to a code above 255, so such input is refused.
    EXPECT_THROW(unscrambleText(QStringLiteral("ok\u0100"), kSampleKey), Failure);
}

TEST(scrambleText, ScrambledTextSurvivesTheSettingsStore) {
    // Every code 1..255 must come back from the INI file exactly as written.
    QString all;
    // Each code 1..255 appears once, the full range that scrambling can produce.
    for (int code = 1; code <= 255; ++code) {
        all.append(QChar(static_cast<char16_t>(code)));
    }
    const test::TempFolder temp;
    const SettingsStore store(temp.file(QStringLiteral("settings.ini")));
    ASSERT_TRUE(store.writeSetting(QStringLiteral("Snapshot"), all));
    EXPECT_EQ(SettingsStore(store.fileName()).readSetting(QStringLiteral("Snapshot")), all);

    const QString path = QStringLiteral("/srv/präsentation|/srv/日本/b.ppt");
    ASSERT_TRUE(store.writeSetting(QStringLiteral("Snapshot"), scrambleText(path, kSampleKey)));
    // The read goes through the store's file, not the string just written.
    EXPECT_EQ(unscrambleText(store.readSetting(QStringLiteral("Snapshot")), kSampleKey), path);
}

}  // namespace
}  // namespace dw
