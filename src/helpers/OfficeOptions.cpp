/*
 * Fills every unset OfficeOptions field, trying in turn the value given, the matching DW_
 * environment variable and a built-in default. The backend is settled first because the default
 * helper program depends on it. The memory default divides usable memory among maxIdle helpers,
 * with MachineShare supplying the cgroup limit.
 */
#include "helpers/OfficeOptions.h"
#include "helpers/MachineShare.h"
#include "helpers/ProcessMemory.h"

#include <algorithm>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace dw {
namespace {

std::optional<std::chrono::milliseconds> secondsFromEnvironment(const char* name) {
    bool ok = false;
    // "1.5" gives 1500 ms; text that does not parse, zero or a negative value gives nullopt, so
    // the caller falls back to its default.
    const double seconds = qEnvironmentVariable(name).toDouble(&ok);
    if (!ok || seconds <= 0)
        return std::nullopt;
    return std::chrono::milliseconds(static_cast<qint64>(seconds * 1000.0));
}

QString helperFolder() {
    const QString given = qEnvironmentVariable("DW_OFFICE_HELPER_DIR");
    if (!given.isEmpty())
        return given;
    // Without a QCoreApplication, the folder of the resolved /proc/self/exe is used instead:
    // section drops its last component.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe"))
        .canonicalFilePath()
        .section(QLatin1Char('/'), 0, -2);
}

}  // namespace

qint64 defaultHelperMemoryMB(int helpers, const MachineShare& machine, qint64 physical) {
    const qint64 usable = usableMemoryBytes(machine, physical);
    // Divides by 4 before multiplying by 3, in bytes. Example: 16 GiB physical, no cgroup limit
    // and 4 helpers give 3072 MB each, and a helper count below 1 counts as 1.
    const qint64 share = usable / 4 * 3 / std::max(1, helpers) / (1024 * 1024);
    // True only when a cgroup limit lies below physical memory: 1 GiB with 4 helpers gives 192 MB,
    // which is kept even though it is under the 512 MB floor.
    if (usable < physical) {
        // A container's limit: past it the kernel ends a process, maybe the program itself,
        // so no helper may have more than its share, however little that is.
        return std::max<qint64>(share, 1);
    }
    // Without such a limit the floor applies: 2 GiB with 4 helpers computes 384 MB and is raised
    // to 512.
    return std::max(share, kLeastHelperMemoryMB);
}

qint64 defaultHelperMemoryMB(int helpers) {
    return defaultHelperMemoryMB(helpers, MachineShare::ofThisProcess(), physicalMemoryBytes());
}

QString officeBackendFromEnvironment() {
    // Trimmed and lower-cased, so " LibreOffice " selects libreoffice; any other non-empty text is
    // kept, and createAbortable rejects it later.
    const QString given = qEnvironmentVariable("DW_OFFICE_BACKEND").trimmed().toLower();
    return given.isEmpty() ? kLibreOfficeBackend : given;
}

OfficeOptions resolveOfficeOptions(OfficeOptions options) {
    // The backend must be settled before the helper program, whose default name depends on it.
    if (options.backend.isEmpty())
        options.backend = officeBackendFromEnvironment();
    if (options.helperProgram.isEmpty())
        options.helperProgram = qEnvironmentVariable("DW_OFFICE_HELPER");
    if (options.helperProgram.isEmpty()) {
        const QString name = options.backend == kSyntheticBackend
                                 ? QStringLiteral("dapplewick-office-synthetic")
                                 : QStringLiteral("dapplewick-office");
        options.helperProgram = QDir(helperFolder()).filePath(name);
    }
    if (!options.openDeadline)
        options.openDeadline = secondsFromEnvironment("DW_OFFICE_OPEN_TIMEOUT");
    if (!options.openDeadline)
        options.openDeadline = std::chrono::milliseconds(120000);
    if (!options.renderDeadline)
        options.renderDeadline = secondsFromEnvironment("DW_OFFICE_RENDER_TIMEOUT");
    if (!options.renderDeadline)
        options.renderDeadline = std::chrono::milliseconds(60000);
    // An empty but set DW_OFFICE_RUNNING still pretends, with an empty text.
    if (!options.runningInstance && qEnvironmentVariableIsSet("DW_OFFICE_RUNNING")) {
        options.runningInstance = qEnvironmentVariable("DW_OFFICE_RUNNING");
    }
    if (!options.helperMemoryMB) {
        bool ok = false;
        const qint64 megabytes =
            qEnvironmentVariable("DW_OFFICE_MEMORY_MB").trimmed().toLongLong(&ok);
        // Zero is accepted, meaning no limit; a negative or unparsable value is ignored and the
        // default applies.
        if (ok && megabytes >= 0)
            options.helperMemoryMB = megabytes;
    }
    if (!options.helperMemoryMB)
        options.helperMemoryMB = defaultHelperMemoryMB(options.maxIdle);
    if (!options.showHelperErrors)
        options.showHelperErrors = qEnvironmentVariableIntValue("DW_OFFICE_HELPER_ERRORS") != 0;
    return options;
}

}  // namespace dw
