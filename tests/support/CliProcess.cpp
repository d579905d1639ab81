/*
 * Starts dapplewick-cli from DW_BIN_DIR in the given folder, feeds it the input and closes its
 * standard input, then waits up to the timeout and gathers exit code, both outputs and elapsed
 * time into a ProgramRun.
 */
#include "support/CliProcess.h"

#include <chrono>

#include <QProcess>
#include <QProcessEnvironment>

namespace dw::test {

ProgramRun runCli(const QStringList& arguments, const QString& workingFolder,
                  const std::map<QString, QString>& environment, int timeoutSeconds,
                  const QByteArray& input) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Entries given replace system variables of the same name; others pass through unchanged.
    for (const auto& [name, value] : environment) {
        env.insert(name, value);
    }
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(workingFolder);
    const auto start = std::chrono::steady_clock::now();
    process.start(qEnvironmentVariable("DW_BIN_DIR") + QStringLiteral("/dapplewick-cli"),
                  arguments);
    process.write(input);
    // Closing the channel lets a program that reads standard input see its end, even when input is
    // empty.
    process.closeWriteChannel();
    ProgramRun run;
    if (!process.waitForFinished(timeoutSeconds * 1000)) {
        run.timedOut = true;
        // A timed-out program is killed and given ten more seconds to end; that wait is counted in
        // run.seconds.
        process.kill();
        process.waitForFinished(10000);
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.crashed = run.timedOut || process.exitStatus() != QProcess::NormalExit;
    run.exitCode = process.exitCode();
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

}  // namespace dw::test
