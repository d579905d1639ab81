/*
 * Finds the program folder of a LibreOffice that has both its kit library and Impress, or explains
 * why none will do. fromEnvironment() reads DW_LIBREOFFICE_PROGRAM, PATH and the usual folders
 * into a search. findLibreOffice() takes a given folder alone, with no search. Otherwise it tries
 * folders beside soffice and libreoffice on the PATH, then the system folders, then /opt folders
 * with the newest version first. A folder with the kit but without Impress is remembered for a
 * more precise message.
 */
#include "helpers/LibreOfficeLocation.h"

#include <algorithm>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QVersionNumber>

namespace dw {

namespace {

const QString kInstall = QStringLiteral(
    "Install it (on Debian or Ubuntu: sudo apt install libreoffice-impress), or set "
    "DW_LIBREOFFICE_PROGRAM to the program folder of a LibreOffice that has it.");

// Either library counts as the kit.
bool hasKit(const QString& folder) {
    return QFileInfo(folder + QStringLiteral("/libmergedlo.so")).isFile() ||
           QFileInfo(folder + QStringLiteral("/libsofficeapp.so")).isFile();
}

// Impress is looked for in share/registry, one level above the program folder.
bool hasImpress(const QString& folder) {
    return QFileInfo(folder + QStringLiteral("/../share/registry/impress.xcd")).isFile();
}

// The program folders of soffice and libreoffice on the path, through their links.
QStringList besideProgramsOnPath(const QStringList& pathFolders) {
    QStringList folders;
    for (const QString& name : {QStringLiteral("soffice"), QStringLiteral("libreoffice")}) {
        for (const QString& folder : pathFolders) {
            const QFileInfo program(QDir(folder).filePath(name));
            if (!folder.isEmpty() && program.isFile() && program.isExecutable()) {
                folders << QFileInfo(program.canonicalFilePath()).path();
                break;
            }
        }
    }
    return folders;
}

// /opt/libreoffice24.2/program before /opt/libreoffice7.6/program.
QStringList optFolders(const QString& opt) {
    if (opt.isEmpty()) {
        return {};
    }
    QStringList names =
        QDir(opt).entryList({QStringLiteral("libreoffice*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    // The version runs from the first digit of the name: "libreoffice24.2" gives 24.2, which sorts
    // above 7.6 as a number although it comes first as text. stable_sort keeps entry order among
    // equal versions.
    auto version = [](const QString& name) {
        return QVersionNumber::fromString(
            name.mid(name.indexOf(QRegularExpression(QStringLiteral("[0-9]")))));
    };
    std::stable_sort(names.begin(), names.end(),
                     [&](const QString& a, const QString& b) { return version(a) > version(b); });
    QStringList folders;
    for (const QString& name : names) {
        folders << QDir(opt).filePath(name + QStringLiteral("/program"));
    }
    return folders;
}

QString withoutImpress(const QString& folder) {
    return QStringLiteral(
               "LibreOffice Impress is not installed with the LibreOffice in \"%1\"; "
               "Dapplewick reads presentations with it. ")
               .arg(folder) +
           kInstall;
}

}  // namespace

LibreOfficeSearch LibreOfficeSearch::fromEnvironment() {
    LibreOfficeSearch search;
    search.given = qEnvironmentVariable("DW_LIBREOFFICE_PROGRAM");
    search.pathFolders = qEnvironmentVariable("PATH").split(QLatin1Char(':'));
    search.systemFolders = {QStringLiteral("/usr/lib/libreoffice/program"),
                            QStringLiteral("/usr/lib64/libreoffice/program"),
                            QStringLiteral("/usr/local/lib/libreoffice/program")};
    search.optFolder = QStringLiteral("/opt");
    return search;
}

LibreOfficeLocation findLibreOffice(const LibreOfficeSearch& search) {
    // A folder that is named is the only one tried: no kit and no Impress each get their own
    // message, and nothing else is searched.
    if (!search.given.isEmpty()) {
        if (!hasKit(search.given)) {
            return {{},
                    QStringLiteral("LibreOffice was not found in \"%1\", the folder "
                                   "DW_LIBREOFFICE_PROGRAM names; Dapplewick reads presentations "
                                   "with its LibreOffice Impress. ")
                            .arg(search.given) +
                        kInstall};
        }
        if (!hasImpress(search.given)) {
            return {{}, withoutImpress(search.given)};
        }
        return {search.given, {}};
    }
    const QStringList candidates = besideProgramsOnPath(search.pathFolders) + search.systemFolders +
                                   optFolders(search.optFolder);
    // The first candidate with the kit but without Impress; it is named in the message only when
    // no candidate has both.
    QString kitOnly;
    for (const QString& folder : candidates) {
        if (!hasKit(folder)) {
            continue;
        }
        if (hasImpress(folder)) {
            return {folder, {}};
        }
        if (kitOnly.isEmpty()) {
            kitOnly = folder;
        }
    }
    if (!kitOnly.isEmpty()) {
        return {{}, withoutImpress(kitOnly)};
    }
    return {{},
            QStringLiteral("LibreOffice Impress was not found; Dapplewick reads presentations "
                           "with it. It was looked for beside soffice on the PATH and in the usual "
                           "folders (/usr/lib/libreoffice/program, /opt/libreoffice*/program). ") +
                kInstall};
}

}  // namespace dw
