#pragma once

#include <map>

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include "support/CliProcess.h"
#include "support/QtPrinters.h"

namespace dw::test {

// Processes (other than this one) whose environment holds exactly the entry "name=value": the
// helpers a run started and left behind, told apart from every other process on the machine
// by the fresh TMPDIR the run was given.
QList<qint64> processesWithEnvironmentEntry(const QString& name, const QString& value);

// What a file is: its bytes (hash), size and modification time to the nanosecond.
struct FileState {
    QByteArray sha1;
    qint64 size = 0;
    qint64 mtimeNs = 0;
    bool operator==(const FileState&) const = default;
};
// Every file below folder, hidden ones included, by relative path.
std::map<QString, FileState> snapshot(const QString& folder);
// Every entry below folder (files and folders, hidden ones included), relative paths.
QStringList entriesBelow(const QString& folder);

// The shared corpus folder (DW_CORPUS, or ../shared/corpus beside the repository); empty
// when it is not there.
QString corpusFolder();

// A synthetic deck description.
QByteArray syntheticDeckText(int slides, const QByteArray& extra = {}, int width = 64,
                             int height = 36);

// The reasons dapplewick-cli gave for its failures, in order ("dapplewick-cli: FILE: REASON").
QStringList cliReportDescriptions(const QString& err);

// Mounts a tmpfs of the given size on folder (needs root); false with the reason when it
// cannot. Unmount with unmountFolder.
bool mountTinyFilesystem(const QString& folder, const QString& size, QString* why);
void unmountFolder(const QString& folder);

}  // namespace dw::test
