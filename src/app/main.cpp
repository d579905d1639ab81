// dapplewick: the window.
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <QApplication>

#include "app/Form1.h"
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

    const QString programFolder = QCoreApplication::applicationDirPath();
    dw::SettingsStore settings;
    dw::QtDialogs dialogs(programFolder);
    std::unique_ptr<dw::PresentationAppFactory> apps = dw::MakePresentationAppFactory();

    dw::Form1 form1(dw::Form1Services{
        settings,
        dialogs,
        programFolder,
        dw::GetDesktopFolder,
        [&] { return dw::CheckPowerPointInstalled(*apps, dialogs); },
        [&] {
            // Closing the window ends the program at once, also in the middle of a run: the
            // pool ends its helpers first (a helper lent to the run dies with this process).
            apps.reset();
            std::fflush(nullptr);
            std::_Exit(0);
        },
    });
    dialogs.setOwner(&form1);
    dw::ConversionRun run(dialogs, *apps, form1, form1);
    form1.setRunHandler([&] { run.PushButton2_Click(); });

    if (!form1.Form_Load()) {
        return 1;
    }
    form1.show();
    return QApplication::exec();
}
