#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include <QString>
#include <QStringList>

#include "helpers/HelperProcess.h"
#include "helpers/LibreOfficeLocation.h"

namespace dw {

class HelperCensus;

// How the presentation application is had. Every field left empty is taken from the
// environment, then from the defaults:
//   DW_OFFICE_BACKEND          "libreoffice" (default) or "synthetic"
//   DW_OFFICE_HELPER           the helper program; default: dapplewick-office or
//                              dapplewick-office-synthetic in DW_OFFICE_HELPER_DIR or beside
//                              the running program
//   DW_OFFICE_OPEN_TIMEOUT     seconds for starting a helper and opening a file (120)
//   DW_OFFICE_RENDER_TIMEOUT   seconds for every other request (60)
//   DW_OFFICE_RUNNING          synthetic backend only: pretend an instance is running and
//                              report this text as its default property
//   DW_OFFICE_HELPER_ERRORS=1  the helper's standard error goes to ours (diagnosis)
//   DW_OFFICE_MEMORY_MB        the most memory of its own one helper may use, in MB (0: no
//                              limit); default: three quarters of the machine's memory (or of
//                              the control group's limit, where lower) shared among the
//                              helpers that run at once (maxIdle); the helper's scratch
//                              space (its temporary files) has the same bound, handed to it
//                              as DW_OFFICE_SCRATCH_MB
//   DW_LIBREOFFICE_PROGRAM     LibreOffice's program folder; default: found as
//                              LibreOfficeLocation.h says, and handed to the helper in this
//                              variable
// The LibreOffice helper itself also reads (it inherits the environment):
//   DW_OFFICE_RENDER_PATH=fallback  render through LibreOfficeKit's file export, not in memory
//   DW_OFFICE_JAIL=off         no file or system-call rules (HelperJail.h; diagnosis)
//   DW_OFFICE_MOUNTS=off       no view of the file system of its own (HelperJail.h; diagnosis)
//   DW_OFFICE_FONT_TRACKING=off  no record of which fonts drew a deck (for measuring its cost)
struct OfficeOptions {
    QString backend;
    QString helperProgram;
    // LibreOffice backend: where LibreOffice is looked for (LibreOfficeSearch::fromEnvironment
    // when unset).
    std::optional<LibreOfficeSearch> libreOfficeSearch;
    std::optional<std::chrono::milliseconds> openDeadline;
    std::optional<std::chrono::milliseconds> renderDeadline;
    // How long a helper has to start; the open's deadline when unset.
    std::optional<std::chrono::milliseconds> startDeadline;
    int recycleAfter = 25;
    // Warm helpers kept between documents: as many as run at once.
    int maxIdle = 1;
    // A warm helper without work for this long is ended, but for keepWarm of them, which are
    // kept running (and started again when fewer run).
    std::chrono::milliseconds idleFor{60000};
    int keepWarm = 0;
    // A helper found stopped this long is taken for lost and replaced (HelperProcess.h); 0:
    // only at a request's deadline.
    std::chrono::milliseconds stallLimit{0};
    // Where the helpers are counted while they run (HelperCensus.h).
    std::shared_ptr<HelperCensus> census;
    std::optional<qint64> helperMemoryMB;
    std::optional<QString> runningInstance;
    std::optional<bool> showHelperErrors;
    // Folders of font files the LibreOffice helpers draw with besides the system's (checked
    // already: checkedFontFolder), read where they are.
    QStringList fontFolders;
};

inline const QString kLibreOfficeBackend = QStringLiteral("libreoffice");
inline const QString kSyntheticBackend = QStringLiteral("synthetic");

// The backend the environment asks for (DW_OFFICE_BACKEND), else LibreOffice.
QString officeBackendFromEnvironment();

// The options with every empty field filled from the environment and the defaults.
OfficeOptions resolveOfficeOptions(OfficeOptions options);

// Each of that many helpers' share of three quarters of the machine's memory, in MB: what
// they may use at once leaves room for the program, its pictures and the desktop, so that the
// machine never has to swap. At least kLeastHelperMemoryMB, which LibreOffice needs to start
// and to read an ordinary deck: on a machine with less than that for each helper, fewer
// helpers (--jobs) keep it from swapping. In a control group whose memory limit is lower than
// the machine's (a container), three quarters of that limit, and no more, however little:
// past the limit the kernel ends processes (MachineShare.h).
inline constexpr qint64 kLeastHelperMemoryMB = 512;
qint64 defaultHelperMemoryMB(int helpers);
struct MachineShare;
qint64 defaultHelperMemoryMB(int helpers, const MachineShare& machine, qint64 physical);

}  // namespace dw
