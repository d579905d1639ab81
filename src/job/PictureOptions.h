#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QSize>
#include <QString>
#include <QtGlobal>

#include "job/ConversionParams.h"
#include "job/SaveModes.h"
#include "pictures/SavePicture.h"
#include "render/SlideChoice.h"

namespace dw {

// What is saved of each presentation and how its pictures look, as a front end is told it in
// words: the command line's flags, the service's form fields. Both check them alike.
struct PictureOptions {
    SaveMode mode = SaveMode::EachSlide;
    qint16 slide = 0;      // for SaveMode::XSlide
    qint16 direction = 1;  // 1 down, 2 right
    quint8 quality = 85;
    bool qualityGiven = false;
    PictureFormat format = PictureFormat::Jpeg;
    QSize size{0, 0};  // a side of 0 follows the slide's proportions; both 0: the default size
    int dpi = 0;       // with no size: the slide's size at this many dots per inch (0: 96)
    std::vector<int> slides;  // sorted; empty with slidesGiven: none in range
    bool slidesGiven = false;
    bool skipHidden = false;
};

// The most pixels a side asked for with width or height, and the most dots per inch.
inline constexpr int kMaxPictureSideAsked = 32767;
inline constexpr int kMaxDpi = 2400;

// How a front end spells an option's name in its messages: "--mode", or "mode".
using OptionSpelling = std::function<QString(const QString& name)>;

// The options that take a value: mode, slide, direction, slides, format, quality, width,
// height, dpi; and skip-hidden, whose value is a truth word (1, true, on, yes or empty; 0,
// false, off, no).
bool isPictureOption(const QString& name);

// Takes option name's value; the reason, naming options as spelled, when the value is bad.
std::optional<QString> setPictureOption(PictureOptions& options, const QString& name,
                                        const QString& value, const OptionSpelling& spelled);

// What the options say against each other (--slide without --mode x ...), the first such.
std::optional<QString> pictureOptionsConflict(const PictureOptions& options,
                                              const OptionSpelling& spelled);

// Reads value as a whole number from low to high and hands it to assign; the reason, naming
// the option as name, when it is none.
std::optional<QString> wholeNumberOption(const QString& name, const QString& value, long long low,
                                         long long high,
                                         const std::function<void(long long)>& assign);

// What the options say of the slides beside the mode: only those listed, hidden ones left
// out, the pictures' size.
SlideChoice slideExtrasOf(const PictureOptions& options);

// The job's parameters that the options decide: mode, quality, slide, direction, the slides
// and their size, the format.
void applyPictureOptions(const PictureOptions& options, ConversionParams& params);

}  // namespace dw
