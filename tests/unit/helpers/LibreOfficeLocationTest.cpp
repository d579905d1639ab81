// Where LibreOffice is looked for, with fake installations in a temporary folder: its own
// variable, soffice on the PATH, the distributions' folders and /opt, in that order, and
// what the user is told when LibreOffice Impress is not there.
#include <gtest/gtest.h>

#include <functional>

#include <QFile>

#include "helpers/LibreOfficeLocation.h"
#include "support/TempFolder.h"

namespace dw {
namespace {

// Fake installations in a folder of their own.
class FakeSystem {
  public:
    // A LibreOffice installation under relative: its program folder (returned), with or
    // without Impress beside it.
    QString install(const QString& relative, bool impress = true) const {
        // Lays out a LibreOffice as the search sees it: program/ holding libmergedlo.so and an
        // soffice only its owner may run, plus share/registry/impress.xcd when Impress is wanted.
        // The program folder returned is what the search is expected to report.
        const QString program = root_.mkdir(relative + QStringLiteral("/program"));
        root_.write(relative + QStringLiteral("/program/libmergedlo.so"));
        const QString soffice = root_.write(relative + QStringLiteral("/program/soffice"), "#!");
        QFile::setPermissions(soffice, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (impress) {
            root_.write(relative + QStringLiteral("/share/registry/impress.xcd"));
        }
        return program;
    }
    QString mkdir(const QString& relative) const { return root_.mkdir(relative); }
    // The search of a system where nothing is installed yet.
    LibreOfficeSearch search() const {
        LibreOfficeSearch search;
        // bin starts empty and an empty entry follows it, so neither may yield a LibreOffice.
        search.pathFolders = {root_.mkdir(QStringLiteral("bin")), QString()};
        // A path only: the folder exists once a case installs usr/lib/libreoffice.
        search.systemFolders = {root_.file(QStringLiteral("usr/lib/libreoffice/program"))};
        search.optFolder = root_.mkdir(QStringLiteral("opt"));
        return search;
    }

  private:
    test::TempFolder root_;
};

// Each case installs several LibreOffices and returns the program folder that must win. A fresh
// FakeSystem per case keeps the cases apart.
TEST(LibreOfficeLocation, FoundInThisOrder) {
    struct Case {
        const char* what;
        std::function<QString(const FakeSystem&, LibreOfficeSearch&)> setUp;  // what is found
    };
    const Case cases[] = {
        {"the newest version under /opt",
         [](const FakeSystem& fake, LibreOfficeSearch&) {
             // 24.2 must win over 7.10 and 7.6, which it would not if the names were compared as
             // text. 24.8 is newer but lacks Impress, so it is passed over.
             fake.install(QStringLiteral("opt/libreoffice"));
             fake.install(QStringLiteral("opt/libreoffice7.6"));
             fake.install(QStringLiteral("opt/libreoffice24.8"), false);  // no Impress
             fake.install(QStringLiteral("opt/libreoffice7.10"));
             return fake.install(QStringLiteral("opt/libreoffice24.2"));
         }},
        {"the distribution's folder before /opt",
         [](const FakeSystem& fake, LibreOfficeSearch&) {
             fake.install(QStringLiteral("opt/libreoffice24.2"));
             return fake.install(QStringLiteral("usr/lib/libreoffice"));
         }},
        {"beside soffice on the PATH, through its link, before the rest",
         [](const FakeSystem& fake, LibreOfficeSearch& search) {
             fake.install(QStringLiteral("usr/lib/libreoffice"));
             const QString program = fake.install(QStringLiteral("home/me/lo"));
             const QString bin = fake.mkdir(QStringLiteral("bin2"));
             // soffice in bin2 is a link to the one in home/me/lo. The expected folder is the
             // link's target, not bin2, and it wins over the distribution's folder installed
             // above.
             EXPECT_TRUE(QFile::link(program + QStringLiteral("/soffice"),
                                     bin + QStringLiteral("/soffice")));
             search.pathFolders << bin;
             return program;
         }},
        {"DW_LIBREOFFICE_PROGRAM before everything",
         [](const FakeSystem& fake, LibreOfficeSearch& search) {
             fake.install(QStringLiteral("usr/lib/libreoffice"));
             // given beats the distribution's folder. The search is passed by reference so a case
             // can set it.
             search.given = fake.install(QStringLiteral("custom"));
             return search.given;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FakeSystem fake;
        LibreOfficeSearch search = fake.search();
        const QString expected = c.setUp(fake, search);
        const LibreOfficeLocation found = findLibreOffice(search);
        EXPECT_EQ(found.programFolder, expected);
        // A LibreOffice that was found comes with an empty problem text.
        EXPECT_EQ(found.problem, QString());
    }
}

// The three messages a user may see, each ending with the same advice on installing.
TEST(LibreOfficeLocation, WhatIsMissingAndHowToInstallIt) {
    const QString install = QStringLiteral(
        "Install it (on Debian or Ubuntu: sudo apt install libreoffice-impress), or set "
        "DW_LIBREOFFICE_PROGRAM to the program folder of a LibreOffice that has it.");

    const FakeSystem fake;
    LibreOfficeSearch search = fake.search();
    // Nothing is installed anywhere: no folder is found, and the message lists where the search
    // looked.
    LibreOfficeLocation found = findLibreOffice(search);
    EXPECT_EQ(found.programFolder, QString());
    EXPECT_EQ(found.problem,
              QStringLiteral("LibreOffice Impress was not found; Dapplewick reads presentations "
                             "with it. It was looked for beside soffice on the PATH and in the "
                             "usual folders (/usr/lib/libreoffice/program, "
                             "/opt/libreoffice*/program). ") +
                  install);

    // A LibreOffice without Impress is named in the message by the program folder that install
    // returned.
    const QString withoutImpress = fake.install(QStringLiteral("usr/lib/libreoffice"), false);
    found = findLibreOffice(search);
    EXPECT_EQ(found.programFolder, QString());
    EXPECT_EQ(found.problem, QStringLiteral("LibreOffice Impress is not installed with the "
                                            "LibreOffice in \"%1\"; Dapplewick reads "
                                            "presentations with it. ")
                                     .arg(withoutImpress) +
                                 install);

    // A folder the user named is the only one looked at, even with a good one elsewhere.
    fake.install(QStringLiteral("opt/libreoffice24.2"));
    // The named folder exists but holds nothing, so the message names that folder.
    search.given = fake.mkdir(QStringLiteral("empty"));
    found = findLibreOffice(search);
    EXPECT_EQ(found.programFolder, QString());
    EXPECT_EQ(found.problem,
              QStringLiteral("LibreOffice was not found in \"%1\", the folder "
                             "DW_LIBREOFFICE_PROGRAM names; Dapplewick reads presentations with "
                             "its LibreOffice Impress. ")
                      .arg(search.given) +
                  install);
}

}  // namespace
}  // namespace dw
