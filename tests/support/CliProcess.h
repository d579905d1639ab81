#pragma once

#include <map>

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace dw::test {

// How a program run ended.
struct ProgramRun {
    int exitCode = -1;
    bool crashed = false;  // ended by a signal, or did not end in time (then killed)
    bool timedOut = false;
    QString out;
    QString err;
    double seconds = 0;
};

// dapplewick-cli from the build, with extra environment entries (DW_OFFICE_BACKEND, TMPDIR
// ...) over the test's own.
// input, when given, is its standard input.
ProgramRun runCli(const QStringList& arguments, const QString& workingFolder,
                  const std::map<QString, QString>& environment, int timeoutSeconds = 300,
                  const QByteArray& input = {});

}  // namespace dw::test
