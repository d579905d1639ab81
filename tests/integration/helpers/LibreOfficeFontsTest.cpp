// Which fonts drew a deck, and the font folders a user brings, with LibreOffice: the test deck
// deck-fonts (make_font_decks.py) asks for Lato on slide 1, Calibri on slide 2 and Carlito on
// slide 3; Lato comes from Debian's fonts-lato, unpacked into the build folder, never
// installed.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include "fonts/FontReport.h"
#include "helpers/HelperPresentationApp.h"
#include "helpers/OfficeAppFactory.h"
#include "support/CliProcess.h"
#include "support/TempFolder.h"

namespace dw {
namespace {

QString fixture(const QString& name) {
    const QString given = qEnvironmentVariable("DW_TEST_FIXTURES");
    return QDir(given.isEmpty() ? QStringLiteral(DW_FIXTURES_DIR) : given).filePath(name);
}

// fonts-lato's fonts, unpacked once into the build folder; empty, with why, when Debian's
// archive cannot be reached.
QString latoFolder(QString* why) {
    QProcess unpack;
    unpack.start(fixture(QStringLiteral("fonts/unpack-font-package")),
                 {QStringLiteral("fonts-lato"), QStringLiteral(DW_FONT_PACKAGES_DIR)});
    if (!unpack.waitForFinished(180000) || unpack.exitCode() != 0) {
        unpack.kill();
        *why = QString::fromLocal8Bit(unpack.readAllStandardError()).trimmed();
        return {};
    }
    return QString::fromLocal8Bit(unpack.readAllStandardOutput()).trimmed();
}

bool carlitoInstalled() {
    return QFile::exists(QStringLiteral("/usr/share/fonts/truetype/crosextra/Carlito-Regular.ttf"));
}

std::unique_ptr<OfficeAppFactory> factoryWith(const QStringList& fontFolders) {
    OfficeOptions options;
    options.backend = kLibreOfficeBackend;
    options.fontFolders = fontFolders;
    return std::make_unique<OfficeAppFactory>(options);
}

const FontUse* find(const FontReport& report, const QString& requested) {
    for (const FontUse& font : report.fonts) {
        if (font.requested == requested)
            return &font;
    }
    return nullptr;
}

int differentPixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size())
        return a.width() * a.height();
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x)
            count += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    }
    return count;
}

class LibreOfficeFontsTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { plain_ = factoryWith({}).release(); }
    static void TearDownTestSuite() {
        delete plain_;
        plain_ = nullptr;
    }
    static inline OfficeAppFactory* plain_ = nullptr;
};

TEST_F(LibreOfficeFontsTest, ReportsTheFontsOfTheSlidesDrawnAndNoOthers) {
    for (const QString& form : {QStringLiteral("fodp"), QStringLiteral("pptx")}) {
        SCOPED_TRACE(form.toStdString());
        auto app = plain_->create(kPresentationClassName);
        app->open(fixture(QStringLiteral("deck-fonts.") + form));
        app->exportSlide(1);
        const std::optional<DrawnFonts> first = app->drawnFonts();
        ASSERT_TRUE(first) << "the helper tracks no fonts";
        FontReport report = fontReport(*first);
        const FontUse* lato = find(report, QStringLiteral("Lato"));
        ASSERT_NE(lato, nullptr);
        EXPECT_EQ(lato->kind, FontKind::Substituted);
        EXPECT_FALSE(lato->drewText.isEmpty());
        // No text uses the family the styles name. Slide 2 is not drawn yet: on the fast path
        // nothing of it is laid out (LibreOfficeKit's view on the fallback lays out the other
        // slides too).
        EXPECT_EQ(find(report, QStringLiteral("Unused Theme Font")), nullptr);
        const auto& facts = dynamic_cast<HelperPresentationApp&>(*app).helperFacts();
        if (facts.contains({QStringLiteral("render"), QStringLiteral("fast")})) {
            EXPECT_EQ(find(report, QStringLiteral("Calibri")), nullptr);
        }

        const QImage calibri = app->exportSlide(2);
        const QImage carlito = app->exportSlide(3);
        report = fontReport(*app->drawnFonts());
        ASSERT_NE(find(report, QStringLiteral("Lato")), nullptr) << "what was told before stays";
        const FontUse* asked = find(report, QStringLiteral("Calibri"));
        ASSERT_NE(asked, nullptr);
        if (carlitoInstalled()) {
            EXPECT_EQ(asked->kind, FontKind::Compatible);
            EXPECT_EQ(asked->drewText, QStringList{QStringLiteral("Carlito")});
            // Carlito really drew the text that asked for Calibri.
            EXPECT_EQ(differentPixels(calibri, carlito), 0);
            // (LibreOffice wrote slide 3's Carlito into the .pptx as Calibri.)
            if (form == QStringLiteral("fodp")) {
                const FontUse* itself = find(report, QStringLiteral("Carlito"));
                ASSERT_NE(itself, nullptr);
                EXPECT_EQ(itself->kind, FontKind::Present);
            }
        }
        app->close();
        app->quit();
    }
}

TEST_F(LibreOfficeFontsTest, AFontFolderGivesTheFamilyTheDeckAsksFor) {
    QString why;
    const QString lato = latoFolder(&why);
    if (lato.isEmpty())
        GTEST_SKIP() << "fonts-lato could not be had: " << why.toStdString();
    const std::unique_ptr<OfficeAppFactory> withLato = factoryWith({lato});
    auto app = withLato->create(kPresentationClassName);
    app->open(fixture(QStringLiteral("deck-fonts.fodp")));
    const QImage drawnWithLato = app->exportSlide(1);
    const FontReport report = fontReport(*app->drawnFonts());
    ASSERT_NE(find(report, QStringLiteral("Lato")), nullptr);
    EXPECT_EQ(find(report, QStringLiteral("Lato"))->kind, FontKind::Present);
    app->close();
    app->quit();

    auto without = plain_->create(kPresentationClassName);
    without->open(fixture(QStringLiteral("deck-fonts.fodp")));
    // Other letters: a good part of the slide's text pixels differ.
    EXPECT_GT(differentPixels(drawnWithLato, without->exportSlide(1)), 2000);
    without->quit();

    // The helper says so without a deck too, as --version asks it.
    auto probe = withLato->create(kPresentationClassName);
    auto* helper = dynamic_cast<HelperPresentationApp*>(probe.get());
    ASSERT_NE(helper, nullptr);
    const std::optional<DrawnFonts> probed =
        helper->probeFonts({QStringLiteral("Lato"), QStringLiteral("No Such Family 12345")});
    ASSERT_TRUE(probed);
    const FontReport families = fontReport(*probed);
    ASSERT_EQ(families.fonts.size(), 2u);
    EXPECT_EQ(find(families, QStringLiteral("Lato"))->kind, FontKind::Present);
    EXPECT_EQ(find(families, QStringLiteral("No Such Family 12345"))->kind, FontKind::Substituted);
    probe->quit();

    // The helpers link the folder from their profiles; removing a profile leaves it whole.
    const QStringList before = QDir(lato + QStringLiteral("/truetype/lato")).entryList(QDir::Files);
    withLato->endIdle();
    EXPECT_FALSE(before.isEmpty());
    EXPECT_EQ(QDir(lato + QStringLiteral("/truetype/lato")).entryList(QDir::Files), before);
}

// A deck made by a stranger: one slide whose text asks for hundreds of families (each unknown
// family costs LibreOffice some 10 ms to look up, so thousands would only make the test slow;
// the helper client's test takes the thousands), one with a name of thousands of characters
// and one that would turn a terminal's text around.
constexpr int kStrangeFonts = 300;

QString hostileDeck(const test::TempFolder& folder) {
    QString spans;
    for (int i = 0; i < kStrangeFonts; ++i) {
        spans += QStringLiteral("<text:span text:style-name=\"T%1\">%2</text:span>")
                     .arg(i)
                     .arg(QChar(u'a' + i % 26));
    }
    QString styles;
    for (int i = 0; i < kStrangeFonts; ++i) {
        QString family = QStringLiteral("Stranger Font %1").arg(i);
        if (i == 1)
            family = QString(5000, u'W');
        if (i == 2)
            family = QStringLiteral("Evil \u202Eroman");
        styles += QStringLiteral(
                      "<style:style style:name=\"T%1\" style:family=\"text\">"
                      "<style:text-properties fo:font-family=\"'%2'\"/></style:style>")
                      .arg(i)
                      .arg(family);
    }
    QFile plain(fixture(QStringLiteral("deck-fonts.fodp")));
    plain.open(QIODevice::ReadOnly);
    QString deck = QString::fromUtf8(plain.readAll());
    deck.replace(QStringLiteral(" </office:automatic-styles>"),
                 styles + QStringLiteral(" </office:automatic-styles>"));
    deck.replace(QStringLiteral(">Hamburgefonstiv 0123456789 Wolf quiz<"),
                 QLatin1Char('>') + spans + QLatin1Char('<'));
    return folder.write(QStringLiteral("hostile.fodp"), deck.toUtf8());
}

TEST_F(LibreOfficeFontsTest, ADeckNamingHundredsOfStrangeFontsGetsASafeReport) {
    const test::TempFolder folder;
    auto app = plain_->create(kPresentationClassName);
    app->open(hostileDeck(folder));
    EXPECT_FALSE(app->exportSlide(1).isNull());
    const std::optional<DrawnFonts> drawn = app->drawnFonts();
    ASSERT_TRUE(drawn);
    EXPECT_GE(drawn->mappings.size(), static_cast<std::size_t>(kStrangeFonts));
    for (const FontMapping& mapping : drawn->mappings) {
        EXPECT_LE(mapping.requested.toUtf8().size(), 200);
        EXPECT_FALSE(mapping.requested.contains(QChar(0x202E)));
    }
    // The helper goes on as before.
    app->open(fixture(QStringLiteral("deck-fonts.fodp")));
    EXPECT_FALSE(app->exportSlide(1).isNull());
    app->quit();
}

TEST(LibreOfficeFontsCliTest, TellsTheSubstitutionsOnStandardErrorAndInTheReport) {
    const test::TempFolder out;
    const test::ProgramRun run = test::runCli(
        {QStringLiteral("-v"), QStringLiteral("--quiet"), QStringLiteral("--report"),
         out.file(QStringLiteral("report.jsonl")), QStringLiteral("-o"), out.path(),
         fixture(QStringLiteral("deck-fonts.fodp"))},
        out.path(), {{QStringLiteral("DW_OFFICE_BACKEND"), QStringLiteral("libreoffice")}});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("deck-fonts.fodp: Lato drawn as ")) &&
                run.err.contains(QStringLiteral("; text may reflow")))
        << run.err.toStdString();
    if (carlitoInstalled()) {
        EXPECT_TRUE(run.err.contains(QStringLiteral(
            "deck-fonts.fodp: Calibri drawn as Carlito; same measures, line breaks kept")))
            << run.err.toStdString();
    }
    QFile report(out.file(QStringLiteral("report.jsonl")));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QJsonArray fonts = QJsonDocument::fromJson(report.readLine())
                                 .object()
                                 .value(QStringLiteral("fonts"))
                                 .toArray();
    QStringList seen;
    for (const QJsonValue& font : fonts) {
        const QJsonObject entry = font.toObject();
        seen << entry.value(QStringLiteral("requested")).toString() + QLatin1Char('=') +
                    entry.value(QStringLiteral("kind")).toString();
        EXPECT_FALSE(entry.value(QStringLiteral("used")).toArray().isEmpty());
    }
    EXPECT_TRUE(seen.contains(QStringLiteral("Lato=substituted")))
        << seen.join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(seen.join(QLatin1Char(' ')).contains(QStringLiteral("Unused Theme Font")));
}

}  // namespace
}  // namespace dw
