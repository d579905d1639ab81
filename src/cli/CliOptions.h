#pragma once

#include <optional>
#include <vector>

#include <QSize>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include "cli/Shard.h"
#include "conversion/SaveModes.h"
#include "conversion/SavePicture.h"
#include "conversion/render/SlideChoice.h"

namespace dw::cli {

struct CliOptions {
    SaveMode mode = SaveMode::EachSlide;
    qint16 slide = 0;      // for SaveMode::XSlide
    qint16 direction = 1;  // 1 down, 2 right
    QString outFolder;     // empty: the current folder
    bool beside = false;
    quint8 quality = 85;
    QString pattern = QStringLiteral("ppt*");
    int jobs = 0;  // 0: one per core
    int timeoutSeconds = 120;
    bool quiet = false;
    // Each picture written on standard output, and where each failure happened.
    bool verbose = false;
    bool help = false;
    bool version = false;
    QStringList paths;

    // The pictures.
    PictureFormat format = PictureFormat::Jpeg;
    QSize size{0, 0};  // a side of 0 follows the slide's proportions; both 0: the default size
    int dpi = 0;       // with no size: the slide's size at this many dots per inch (0: 96)
    std::vector<int> slides;  // --slides, sorted; empty with slidesGiven: none in range
    bool slidesGiven = false;
    bool skipHidden = false;

    // Batches.
    QString filesFrom;  // "-": standard input
    bool nulSeparated = false;
    std::optional<Shard> shard;
    QString keepTree;
    bool skipExisting = false;
    QString reportFile;  // "-": standard output
};

// The most pixels a side asked for with --width or --height, and the most dots per inch.
inline constexpr int kMaxPictureSideAsked = 32767;
inline constexpr int kMaxDpi = 2400;

// The options, or an error message for bad usage. Everything after "--" is a path, so a file
// whose name starts with a dash can always be given.
struct ParseResult {
    std::optional<CliOptions> options;
    QString error;
};

ParseResult parseArguments(const QStringList& arguments);

QString usageText();

// What the options say of the slides beside the mode: only those listed, hidden ones left
// out, the pictures' size.
SlideChoice slideExtrasOf(const CliOptions& options);

}  // namespace dw::cli
