// dapplewick: the window.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

#include "app/DesktopNotice.h"
#include "app/MainWindow.h"
#include "app/RunWiring.h"
#include "app/WindowArguments.h"
#include "app/dialogs/QtDialogs.h"
#include "app/preview/SlidePreviews.h"
#include "app/run/ApplicationChecks.h"
#include "app/run/ConversionRun.h"
#include "filelist/StartPaths.h"
#include "fonts/FontFolders.h"
#include "helpers/HelperCensus.h"
#include "helpers/JailWalls.h"
#include "helpers/MachineShare.h"
#include "helpers/OfficeAppFactory.h"
#include "helpers/OfficeOptions.h"
#include "helpers/ProgramEnd.h"
#include "render/RenderScheduler.h"
#include "settings/SettingKeys.h"
#include "settings/SettingsStore.h"
#include "util/DescriptorLimit.h"
#include "util/DesktopFolder.h"
#include "util/ProgramFiles.h"

namespace {

// While the window's application starts: Qt's words are kept, and when it cannot start for
// want of a display (a fatal message, then an abort), one line says so instead, and where the
// command line is, and the program ends with 2.
QStringList gStartMessages;

void onStartMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtFatalMsg) {
        const QString cli = QFileInfo(QStringLiteral("/proc/self/exe"))
                                .canonicalFilePath()
                                .section(QLatin1Char('/'), 0, -2) +
                            QStringLiteral("/dapplewick-cli");
        std::fprintf(stderr,
                     "dapplewick: the window needs a display and none could be reached; %s "
                     "converts presentations without one.\n",
                     qUtf8Printable(cli));
        std::_Exit(2);
    }
    gStartMessages << message;
}

// --help and --version, told before any window is made: these need no display. The exit
// status when one was asked for.
std::optional<int> toldWithoutWindow(int argc, char** argv) {
    const dw::WindowArguments told = dw::readWindowArguments(dw::argumentsOf(argc, argv));
    if (told.help) {
        std::fputs(dw::windowUsageText().toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (told.version) {
        std::printf("dapplewick %s\n", DW_VERSION);
        return 0;
    }
    return std::nullopt;
}

// The names the settings and the desktop know the program by, once the application is made
// (and what Qt said while it was made).
void nameApplication() {
    for (const QString& message : std::as_const(gStartMessages)) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(message));
    }
    QApplication::setOrganizationName(QStringLiteral("Morvane"));
    QApplication::setApplicationName(QStringLiteral("Dapplewick"));
    // The desktop entry's name, so that the desktop shows the window with its entry and icon.
    QApplication::setDesktopFileName(QStringLiteral("org.dapplewick.Dapplewick"));
}

// The helpers' options: warm between runs, with the font folders the settings name (one that
// cannot serve is left out, and said so).
dw::OfficeOptions windowOfficeOptions(const dw::SettingsStore& settings, int helpers,
                                      std::shared_ptr<dw::HelperCensus> census) {
    dw::OfficeOptions office;
    office.maxIdle = helpers;
    QStringList fontProblems;
    office.fontFolders =
        dw::checkedFontFolders(settings.readSetting(dw::settingKey::kFontFolders), &fontProblems);
    for (const QString& problem : std::as_const(fontProblems)) {
        std::fprintf(stderr, "dapplewick: font folder %s\n", qUtf8Printable(problem));
    }
    office.census = std::move(census);
    return office;
}

// Whether a helper starts (the window's check at start); the first time one does, the log
// says which walls of the helpers' jail are up.
bool helpersStart(dw::PresentationAppFactory& apps, dw::Dialogs& dialogs,
                  const dw::HelperCensus& census) {
    const bool starts = dw::checkPresentationAppStarts(apps, dialogs);
    static bool logged = false;
    if (starts && !std::exchange(logged, true)) {
        std::fprintf(stderr, "dapplewick: helpers: %s\n",
                     qUtf8Printable(dw::jailWallsLine(census.facts())));
    }
    return starts;
}

// The window's start, with the files and folders the program was started with ("Open with"
// in a file manager) in its list, until it is closed.
int startAndShow(dw::MainWindow& window) {
    if (!window.startUp()) {
        return 1;
    }
    dw::addStartPaths(QStringList{QCoreApplication::applicationFilePath()} +
                          dw::readWindowArguments(QCoreApplication::arguments()).paths,
                      window.fileList().scans());
    window.show();
    return QApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
    // Interrupted, the window leaves no helper, profile or half-written picture behind and
    // ends with 128 + the signal's number.
    dw::endProgramOnSignals();
    dw::raiseDescriptorLimit();

    if (const std::optional<int> told = toldWithoutWindow(argc, argv)) {
        return *told;
    }
    const QtMessageHandler messages = qInstallMessageHandler(onStartMessage);
    QApplication app(argc, argv);
    qInstallMessageHandler(messages);
    nameApplication();

    const QString programFolder = dw::programFilesFolder(QCoreApplication::applicationDirPath());
    dw::SettingsStore settings;
    dw::QtDialogs dialogs(programFolder);
    // One helper per core renders slides; each stays warm between runs.
    const int helpers = dw::defaultHelperCount();
    // What the helpers say of themselves as they start, for the log below.
    const auto census = std::make_shared<dw::HelperCensus>();
    const dw::OfficeOptions office = windowOfficeOptions(settings, helpers, census);
    std::unique_ptr<dw::PresentationAppFactory> apps = dw::makePresentationAppFactory(office);
    std::unique_ptr<dw::RenderScheduler> scheduler;
    dw::DesktopNotice* notice = nullptr;  // the window's own

    dw::MainWindow window(dw::MainWindowServices{
        settings,
        dialogs,
        programFolder,
        dw::getDesktopFolder,
        [&] { return helpersStart(*apps, dialogs, *census); },
        [] {
            // Closing the window ends the program at once, also in the middle of a run: every
            // helper, idle or lent to the run, is ended and a picture being written removed.
            std::fflush(nullptr);
            dw::endProgramNow(0);
        },
        [](const QString& file) { QDesktopServices::openUrl(QUrl::fromLocalFile(file)); },
        [&notice](const QString& text) {
            if (notice) {
                notice->tell(text);
            }
        },
    });
    notice = new dw::DesktopNotice(window);
    dialogs.setOwner(&window);
    dialogs.rememberOpenFolderIn(settings);
    scheduler = std::make_unique<dw::RenderScheduler>(
        *apps, dw::RenderSchedulerOptions::withHelpers(helpers));
    dw::ConversionRun run(dialogs, *apps, *scheduler, window, window);
    dw::attachRun(window, run);
    // The look at the deck selected in the list: rendered by the same helpers, between runs.
    dw::SlidePreviews previews(*apps, QSize(240, 0));
    window.setPreviews(&previews);

    return startAndShow(window);
}
