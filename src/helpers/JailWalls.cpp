/*
 * Turns the facts a helper reports as it starts into the six jail walls, each with its name,
 * whether it is up, and the helper's own words for it, and joins these into one summary line. For
 * each wall jailWalls() takes the value of the last fact with the wall's key, and jailWallsLine()
 * names the walls that are up and gives the state of each that is down.
 */
#include "helpers/JailWalls.h"

#include <QStringList>

namespace dw {
namespace {

struct WallFact {
    const char* name;
    const char* key;
};
constexpr WallFact kWalls[] = {
    {"mount namespace", "mounts"},    {"landlock", "filesystem"},
    {"syscall filter", "syscalls"},   {"network namespace", "network"},
    {"capabilities", "capabilities"}, {"scratch limit", "scratch"},
};

// Up unless empty, starting "not available" or "off", or exactly "no limit"; "not reported" passes
// here and is turned down by the caller.
bool isUp(const QString& state) {
    return !state.isEmpty() && !state.startsWith(QStringLiteral("not available")) &&
           !state.startsWith(QStringLiteral("off")) && state != QStringLiteral("no limit");
}

}  // namespace

QList<JailWall> jailWalls(const QList<std::pair<QString, QString>>& facts) {
    QList<JailWall> walls;
    for (const WallFact& wall : kWalls) {
        QString state = QStringLiteral("not reported");
        for (const auto& [key, value] : facts) {
            if (key == QLatin1String(wall.key))
                state = value;
        }
        walls.append(
            {QString::fromLatin1(wall.name), isUp(state) && state != u"not reported", state});
    }
    return walls;
}

QString jailWallsLine(const QList<std::pair<QString, QString>>& facts) {
    QStringList up;
    QStringList down;
    for (const JailWall& wall : jailWalls(facts)) {
        if (wall.up)
            up << wall.name;
        else
            down << QStringLiteral("%1 (%2)").arg(wall.name, wall.state);
    }
    QString line = QStringLiteral("walls up: %1")
                       .arg(up.isEmpty() ? QStringLiteral("none") : up.join(QStringLiteral(", ")));
    if (!down.isEmpty())
        line += QStringLiteral("; down: ") + down.join(QStringLiteral(", "));
    return line;
}

}  // namespace dw
