#pragma once

#include <optional>

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace dw::cli {

enum class Mode { Each, All, First, Second, X };

struct CliOptions {
    Mode mode = Mode::Each;
    qint16 slide = 0;      // for Mode::X
    qint16 direction = 1;  // 1 down, 2 right
    QString outFolder;     // empty: the current folder
    bool beside = false;
    quint8 quality = 85;
    QString pattern = QStringLiteral("ppt*");
    int jobs = 0;  // 0: one per core
    int timeoutSeconds = 120;
    bool quiet = false;
    bool help = false;
    bool version = false;
    QStringList paths;
};

// The options, or an error message for bad usage. Everything after "--" is a path, so a file
// whose name starts with a dash can always be given.
struct ParseResult {
    std::optional<CliOptions> options;
    QString error;
};

ParseResult parseArguments(const QStringList& arguments);

QString usageText();

}  // namespace dw::cli
