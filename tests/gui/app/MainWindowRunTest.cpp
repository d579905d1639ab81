// Whole runs through the window: the list, the options and the bar, with a real backend.
#include <QDir>
#include <QFileInfo>
#include <QTest>

#include "app/MainWindowFixture.h"
#include "conversion/ConversionRun.h"
#include "conversion/SaveModes.h"
#include "conversion/presentation/OfficeAppFactory.h"
#include "conversion/render/RenderScheduler.h"

namespace dw::test {
namespace {

class MainWindowRun : public MainWindowFixture {
  protected:
    // Loads the window over a factory for backend; false when its helper is not built.
    bool start(const QString& backend, const QString& helper) {
        // The helpers are built beside the tests.
        helperPath = QCoreApplication::applicationDirPath() + QLatin1Char('/') + helper;
        if (!QFileInfo(helperPath).isExecutable()) {
            return false;
        }
        OfficeOptions options;
        options.backend = backend;
        options.helperProgram = helperPath;
        apps = makePresentationAppFactory(options);
        EXPECT_TRUE(load());
        scheduler = std::make_unique<RenderScheduler>(*apps, RenderSchedulerOptions{2});
        run = std::make_unique<ConversionRun>(dialogs, *apps, *scheduler, *window, *window);
        window->setRunHandler([this] { run->startSaving(); });
        folderEdit()->setText(out.path());
        return true;
    }

    void clickStart() { QTest::mouseClick(button("PushButton2"), Qt::LeftButton); }

    QStringList outputs() const { return QDir(out.path()).entryList(QDir::Files, QDir::Name); }

    TempFolder decks;
    TempFolder out;
    QString helperPath;
    std::unique_ptr<PresentationAppFactory> apps;
    std::unique_ptr<RenderScheduler> scheduler;
    std::unique_ptr<ConversionRun> run;
};

TEST_F(MainWindowRun, SyntheticDecksThroughTheWindow) {
    if (!start(QStringLiteral("synthetic"), QStringLiteral("dapplewick-office-synthetic"))) {
        GTEST_SKIP() << "not built: " << helperPath.toStdString();
    }
    for (const char* name : {"one.pptx", "two.odp"}) {
        window->fileList().addToList(
            decks.write(QLatin1String(name), "synthetic-deck\nslides 2\nsize 64 36\n"));
    }
    clickStart();
    EXPECT_EQ(outputs(),
              QStringList({QStringLiteral("one_Slide1.jpg"), QStringLiteral("one_Slide2.jpg"),
                           QStringLiteral("two_Slide1.jpg"), QStringLiteral("two_Slide2.jpg")}));
    EXPECT_EQ(dialogs.messages(), QStringList({QStringLiteral("Done.")}));
    EXPECT_TRUE(dialogs.errors().isEmpty())
        << dialogs.errors().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(progressBar()->value(), 0);
    EXPECT_EQ(progressBar()->text(), QStringLiteral("Progress Bar"));
    EXPECT_FALSE(window->isBusy());
}

TEST_F(MainWindowRun, NextToTheSourcesAndTheWholeDeckAsOneImage) {
    if (!start(QStringLiteral("synthetic"), QStringLiteral("dapplewick-office-synthetic"))) {
        GTEST_SKIP() << "not built: " << helperPath.toStdString();
    }
    window->fileList().addToList(
        decks.write(QStringLiteral("deck.pptx"), "synthetic-deck\nslides 3\nsize 64 36\n"));
    QTest::mouseClick(besideSourceOption(), Qt::LeftButton);
    saveModeBox()->setCurrentIndex(1);  // "Save all slides as one big image"
    dialogs.directionAnswers = {2};
    clickStart();
    EXPECT_TRUE(QFileInfo::exists(decks.file(QStringLiteral("deck.jpg"))));
    EXPECT_TRUE(outputs().isEmpty());
    EXPECT_EQ(dialogs.kinds(),
              QStringList({QStringLiteral("direction"), QStringLiteral("message")}));
}

TEST_F(MainWindowRun, BundledSampleWithLibreOffice) {
    if (!start(QStringLiteral("libreoffice"), QStringLiteral("dapplewick-office"))) {
        GTEST_SKIP() << "not built: " << helperPath.toStdString();
    }
    const QString sample = QStringLiteral(DW_RESOURCES_DIR "/Samples/Welcome to Dapplewick.pptx");
    ASSERT_TRUE(QFileInfo::exists(sample));
    window->fileList().addToList(sample);
    saveModeBox()->setCurrentIndex(2);  // "Save first slide as one image"
    clickStart();
    EXPECT_TRUE(dialogs.errors().isEmpty())
        << dialogs.errors().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(outputs(), QStringList({QStringLiteral("Welcome to Dapplewick_Slide1.jpg")}));
    EXPECT_EQ(dialogs.messages(), QStringList({QStringLiteral("Done.")}));
    EXPECT_EQ(progressBar()->value(), 0);
    EXPECT_EQ(progressBar()->text(), QStringLiteral("Progress Bar"));
}

}  // namespace
}  // namespace dw::test
