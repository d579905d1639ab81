// dapplewick: the window.
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <QApplication>

#include "app/MainWindow.h"
#include "app/QtDialogs.h"
#include "conversion/ApplicationChecks.h"
#include "conversion/ConversionRun.h"
#include "conversion/presentation/OfficeAppFactory.h"
#include "settings/SettingsStore.h"
#include "util/DesktopFolder.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Morvane"));
    QApplication::setApplicationName(QStringLiteral("Dapplewick"));
    // The desktop entry's name, so that the desktop shows the window with its entry and icon.
    QApplication::setDesktopFileName(QStringLiteral("org.dapplewick.Dapplewick"));

    const QString programFolder = QCoreApplication::applicationDirPath();
    dw::SettingsStore settings;
    dw::QtDialogs dialogs(programFolder);
    std::unique_ptr<dw::PresentationAppFactory> apps = dw::makePresentationAppFactory();

    dw::MainWindow window(dw::MainWindowServices{
        settings,
        dialogs,
        programFolder,
        dw::getDesktopFolder,
        [&] { return dw::checkPowerPointInstalled(*apps, dialogs); },
        [&] {
            // Closing the window ends the program at once, also in the middle of a run: the
            // pool ends its helpers first (a helper lent to the run dies with this process).
            apps.reset();
            std::fflush(nullptr);
            std::_Exit(0);
        },
    });
    dialogs.setOwner(&window);
    dw::ConversionRun run(dialogs, *apps, window, window);
    window.setRunHandler([&] { run.startSaving(); });

    if (!window.startUp()) {
        return 1;
    }
    window.show();
    return QApplication::exec();
}
