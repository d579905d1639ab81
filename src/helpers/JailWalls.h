#pragma once

#include <QList>
#include <QString>

#include <utility>

namespace dw {

// The walls of a helper's jail, read from the facts it reports as it starts (HelperJail.h),
// in the same words wherever they are shown: "dapplewick-cli --version", the window's log on
// standard error, the service's /version.
struct JailWall {
    QString name;  // "mount namespace", "landlock", "syscall filter", "network namespace",
                   // "capabilities", "scratch limit"
    bool up = false;
    QString state;  // the helper's own words: "own namespace, read-only", "not available,
                    // because ...", "off (DW_OFFICE_JAIL=off)", "1000 MB, in memory" ...
};

// Every wall, in that order; one the helper did not mention is down, "not reported" (an older
// helper, or one of another backend).
QList<JailWall> jailWalls(const QList<std::pair<QString, QString>>& facts);

// One line: "walls up: mount namespace, landlock, ...; down: scratch limit (no limit)".
QString jailWallsLine(const QList<std::pair<QString, QString>>& facts);

}  // namespace dw
