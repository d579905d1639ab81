#pragma once

#include <optional>
#include <vector>

#include <QSize>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include "cli/Shard.h"
#include "job/PictureOptions.h"

namespace dw::cli {

// The pictures' options (mode, slide, direction, quality, format, size, slides) are those every
// front end takes (PictureOptions.h).
struct CliOptions : PictureOptions {
    QString outFolder;  // empty: the current folder
    bool beside = false;
    QString pattern = QStringLiteral("ppt*");
    int jobs = 0;  // 0: one per core
    int timeoutSeconds = 120;
    QStringList fontFolders;  // --fonts, checked, absolute
    bool quiet = false;
    // Each picture written on standard output, and where each failure happened.
    bool verbose = false;
    bool help = false;
    bool version = false;
    QStringList paths;

    // Batches.
    QString filesFrom;  // "-": standard input
    bool nulSeparated = false;
    std::optional<Shard> shard;
    QString keepTree;
    bool skipExisting = false;
    QString reportFile;  // "-": standard output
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
