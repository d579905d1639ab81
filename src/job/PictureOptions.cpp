/*
 * Reads picture options, given as name and value words, into a PictureOptions and checks them
 * against each other. setPictureOption looks the name up in kOptions. Each setter there validates
 * one value and writes its fields, returning a message that names the option as the front end
 * spells it. pictureOptionsConflict must run once all options are set, since its checks span
 * several fields. applyPictureOptions then copies the result into a job's ConversionParams, with
 * slideExtrasOf packing the slide list, hidden-slide rule and size into a SlideChoice.
 */
#include "job/PictureOptions.h"

#include <limits>

#include <QStringList>

#include "util/NumberRanges.h"

namespace dw {

std::optional<QString> wholeNumberOption(const QString& name, const QString& value, long long low,
                                         long long high,
                                         const std::function<void(long long)>& assign) {
    // toLongLong fails on an empty value, non-digits or a number beyond long long. assign runs
    // only once the range check passes, so a bad value leaves the option untouched. Example:
    // quality "0" gives a message that quality takes a whole number from 1 to 100, not "0".
    bool ok = false;
    const long long n = value.toLongLong(&ok);
    if (!ok || n < low || n > high) {
        return QStringLiteral("%1 takes a whole number from %2 to %3, not \"%4\"")
            .arg(name)
            .arg(low)
            .arg(high)
            .arg(value);
    }
    assign(n);
    return std::nullopt;
}

namespace {

using Problem = std::optional<QString>;

Problem setMode(PictureOptions& o, const QString& as, const QString& value) {
    const std::optional<SaveMode> mode = saveModeOfName(value);
    if (!mode) {
        // The message lists the command-line words in table order: each, all, first, second, x.
        QStringList names;
        for (const SaveModeEntry& entry : saveModeTable()) {
            names << entry.name;
        }
        return QStringLiteral("%1 is one of %2, not \"%3\"")
            .arg(as, names.join(QStringLiteral(", ")), value);
    }
    o.mode = *mode;
    return std::nullopt;
}

Problem setSlide(PictureOptions& o, const QString& as, const QString& value) {
    // The range stops at qint16's maximum, so the narrowing cast cannot wrap.
    return wholeNumberOption(as, value, 1, std::numeric_limits<qint16>::max(),
                             [&](long long n) { o.slide = static_cast<qint16>(n); });
}

Problem setDirection(PictureOptions& o, const QString& as, const QString& value) {
    // Only the exact lowercase words pass; they are stored as 1 for down and 2 for right.
    if (value != QStringLiteral("down") && value != QStringLiteral("right")) {
        return QStringLiteral("%1 is down or right, not \"%2\"").arg(as, value);
    }
    o.direction = value == QStringLiteral("down") ? 1 : 2;
    return std::nullopt;
}

Problem setQuality(PictureOptions& o, const QString& as, const QString& value) {
    // Set before the value is read, so even a bad quality counts as given; pictureOptionsConflict
    // uses this to refuse quality with PNG.
    o.qualityGiven = true;
    return wholeNumberOption(as, value, 1, 100,
                             [&](long long n) { o.quality = static_cast<quint8>(n); });
}

Problem setSlides(PictureOptions& o, const QString& as, const QString& value) {
    const auto slides = parseNumberRanges(value);
    // If parsing yields an empty list, it is kept empty with slidesGiven set, and slideExtrasOf
    // turns that into a list no slide matches.
    if (!slides) {
        return QStringLiteral("%1 takes slide numbers and ranges such as 2-5,8, not \"%2\"")
            .arg(as, value);
    }
    o.slides = *slides;
    o.slidesGiven = true;
    return std::nullopt;
}

Problem setFormat(PictureOptions& o, const QString& as, const QString& value) {
    // Case is ignored, so "PNG" and "Jpg" pass, while the message quotes the value as given.
    const QString v = value.toLower();
    if (v != QStringLiteral("jpg") && v != QStringLiteral("png")) {
        return QStringLiteral("%1 is jpg or png, not \"%2\"").arg(as, value);
    }
    o.format = v == QStringLiteral("png") ? PictureFormat::Png : PictureFormat::Jpeg;
    return std::nullopt;
}

// The most a helper hands over a side (and far more than a JPEG reader expects).
Problem setWidth(PictureOptions& o, const QString& as, const QString& value) {
    return wholeNumberOption(as, value, 1, kMaxPictureSideAsked,
                             [&](long long n) { o.size.setWidth(static_cast<int>(n)); });
}

Problem setHeight(PictureOptions& o, const QString& as, const QString& value) {
    // Width and height are set apart, and a side left at 0 follows the slide's proportions.
    return wholeNumberOption(as, value, 1, kMaxPictureSideAsked,
                             [&](long long n) { o.size.setHeight(static_cast<int>(n)); });
}

Problem setDpi(PictureOptions& o, const QString& as, const QString& value) {
    return wholeNumberOption(as, value, 1, kMaxDpi,
                             [&](long long n) { o.dpi = static_cast<int>(n); });
}

Problem setSkipHidden(PictureOptions& o, const QString& as, const QString& value) {
    // Empty counts as yes, so a bare flag turns skipping on; case and surrounding spaces are
    // ignored, so "Yes " reads as yes.
    const QString v = value.trimmed().toLower();
    static const QStringList yes = {QString(), QStringLiteral("1"), QStringLiteral("true"),
                                    QStringLiteral("on"), QStringLiteral("yes")};
    static const QStringList no = {QStringLiteral("0"), QStringLiteral("false"),
                                   QStringLiteral("off"), QStringLiteral("no")};
    if (!yes.contains(v) && !no.contains(v)) {
        return QStringLiteral("%1 is true or false, not \"%2\"").arg(as, value);
    }
    o.skipHidden = yes.contains(v);
    return std::nullopt;
}

struct OptionEntry {
    const char* name;
    // Each setter takes the options, the option's name as spelled for messages, and the value.
    Problem (*set)(PictureOptions&, const QString& as, const QString& value);
};

// Every picture option by the name the faces spell it with, and what reads its value.
constexpr OptionEntry kOptions[] = {
    {"mode", setMode},
    {"slide", setSlide},
    {"direction", setDirection},
    {"slides", setSlides},
    {"format", setFormat},
    {"quality", setQuality},
    {"width", setWidth},
    {"height", setHeight},
    {"dpi", setDpi},
    {"skip-hidden", setSkipHidden},
};

const OptionEntry* optionNamed(const QString& name) {
    // A linear, case-sensitive match against lowercase names, so "Mode" is unknown.
    for (const OptionEntry& entry : kOptions) {
        if (name == QLatin1String(entry.name)) {
            return &entry;
        }
    }
    return nullptr;
}

}  // namespace

bool isPictureOption(const QString& name) {
    return optionNamed(name) != nullptr;
}

std::optional<QString> setPictureOption(PictureOptions& o, const QString& name,
                                        const QString& value, const OptionSpelling& spelled) {
    // The name is spelled once up front, serving both the setter's messages and the unknown-option
    // one.
    const QString as = spelled(name);
    if (const OptionEntry* entry = optionNamed(name)) {
        return entry->set(o, as, value);
    }
    return QStringLiteral("unknown option \"%1\"").arg(as);
}

std::optional<QString> pictureOptionsConflict(const PictureOptions& o,
                                              const OptionSpelling& spelled) {
    // Checks run in a fixed order, and only the first conflict is told. With "--" spelling, --mode
    // x without --slide gives "--mode x needs --slide N"; slide 0 means none was given, since
    // setSlide takes 1 upward.
    if (o.mode == SaveMode::XSlide && o.slide == 0) {
        return QStringLiteral("%1 x needs %2 N")
            .arg(spelled(QStringLiteral("mode")), spelled(QStringLiteral("slide")));
    }
    if (o.mode != SaveMode::XSlide && o.slide != 0) {
        return QStringLiteral("%1 goes with %2 x")
            .arg(spelled(QStringLiteral("slide")), spelled(QStringLiteral("mode")));
    }
    // A slide list narrows only the modes that render many slides; first, second and x already
    // name their one slide.
    if (o.slidesGiven && o.mode != SaveMode::EachSlide && o.mode != SaveMode::AllSlidesOneImage) {
        return QStringLiteral("%1 goes with %2 each or all")
            .arg(spelled(QStringLiteral("slides")), spelled(QStringLiteral("mode")));
    }
    // When both width and height are set, the message names width.
    if (o.dpi > 0 && (o.size.width() > 0 || o.size.height() > 0)) {
        return QStringLiteral("%1 and %2 exclude each other")
            .arg(spelled(QStringLiteral("dpi")),
                 spelled(o.size.width() > 0 ? QStringLiteral("width") : QStringLiteral("height")));
    }
    if (o.format == PictureFormat::Png && o.qualityGiven) {
        return QStringLiteral("%1 goes with JPG pictures; a PNG picture keeps every pixel")
            .arg(spelled(QStringLiteral("quality")));
    }
    return std::nullopt;
}

SlideChoice slideExtrasOf(const PictureOptions& options) {
    SlideChoice extras;
    if (options.slidesGiven) {
        extras.listed = options.slides;
        // Keeps an asked-for but empty list distinct from no list at all.
        if (extras.listed.empty()) {
            extras.listed = {0};  // a list of slides none of which exists
        }
    }
    extras.skipHidden = options.skipHidden;
    extras.size = options.size;
    extras.dpi = options.dpi;
    return extras;
}

void applyPictureOptions(const PictureOptions& options, ConversionParams& params) {
    params.options.mode = options.mode;
    params.options.quality = options.quality;
    params.slide = options.slide;
    // Only direction 1 (down) stacks top to bottom; 2 (right) sets topToBottom false.
    params.topToBottom = options.direction == 1;
    params.extras = slideExtrasOf(options);
    params.format = options.format;
}

}  // namespace dw
