#pragma once

#include <QString>
#include <QStringList>

namespace dw {

// Where LibreOffice is looked for, in this order:
//   1. $DW_LIBREOFFICE_PROGRAM: when set, the one place looked at;
//   2. the folder of soffice, then of libreoffice, found on $PATH (links followed);
//   3. Linux distributions' own folders: /usr/lib/libreoffice/program (Debian, Ubuntu),
//      /usr/lib64/libreoffice/program (Fedora, openSUSE), /usr/local/lib/libreoffice/program;
//   4. LibreOffice's own packages, /opt/libreoffice<version>/program, newest version first.
// A folder counts when it holds what LibreOfficeKit loads (libmergedlo.so or
// libsofficeapp.so) and LibreOffice Impress is installed beside it
// (../share/registry/impress.xcd). Tests fill the fields with fake folders.
struct LibreOfficeSearch {
    QString given;
    QStringList pathFolders;
    QStringList systemFolders;
    QString optFolder;

    static LibreOfficeSearch fromEnvironment();
};

// What the search found: the program folder, or, when there is none, the words that tell the
// user what is missing and how to install it.
struct LibreOfficeLocation {
    QString programFolder;
    QString problem;
};

LibreOfficeLocation findLibreOffice(const LibreOfficeSearch& search);

}  // namespace dw
