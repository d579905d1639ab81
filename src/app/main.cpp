// dapplewick: the window.
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <QApplication>

#include "app/Form1.h"
#include "app/QtDialogs.h"
#include "settings/SettingsStore.h"
#include "util/DesktopFolder.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Morvane"));
    QApplication::setApplicationName(QStringLiteral("Dapplewick"));

    const QString programFolder = QCoreApplication::applicationDirPath();
    dw::SettingsStore settings;
    dw::QtDialogs dialogs(programFolder);

    dw::Form1 form1(dw::Form1Services{
        settings,
        dialogs,
        programFolder,
        dw::GetDesktopFolder,
        [] { return true; },
        [] {
            std::fflush(nullptr);
            std::_Exit(0);
        },
    });
    dialogs.setOwner(&form1);
    if (!form1.Form_Load()) {
        return 1;
    }
    form1.show();
    return QApplication::exec();
}
