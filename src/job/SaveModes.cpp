/*
 * Keeps the five save modes in one table, and turns a mode into the slides it renders. Lookups go
 * by drop-down text, by command-line word or, in saveModeEntry, by the enum's value used as an
 * index. That last holds only while the table's rows follow the enum's order. slideChoiceFor
 * starts from the extras the options gave and overrides the fields the mode decides.
 */
#include "job/SaveModes.h"

#include <algorithm>

namespace dw {

const std::array<SaveModeEntry, 5>& saveModeTable() {
    // Rows must stay in SaveMode order, because saveModeEntry indexes the array by the enum's
    // value.
    static const std::array<SaveModeEntry, 5> table = {{
        {SaveMode::EachSlide, kModeEachSlide, QStringLiteral("each"), 148},
        {SaveMode::AllSlidesOneImage, kModeAllSlidesOneImage, QStringLiteral("all"), 152},
        {SaveMode::FirstSlide, kModeFirstSlide, QStringLiteral("first"), 156},
        {SaveMode::SecondSlide, kModeSecondSlide, QStringLiteral("second"), 160},
        {SaveMode::XSlide, kModeXSlide, QStringLiteral("x"), 164},
    }};
    return table;
}

const SaveModeEntry& saveModeEntry(SaveMode mode) {
    return saveModeTable()[static_cast<std::size_t>(mode)];
}

// Both lookups are exact and case-sensitive, and an unknown word gives no mode rather than a
// default.
std::optional<SaveMode> saveModeOfText(const QString& text) {
    for (const SaveModeEntry& entry : saveModeTable()) {
        if (entry.text == text) {
            return entry.mode;
        }
    }
    return std::nullopt;
}

std::optional<SaveMode> saveModeOfName(const QString& name) {
    for (const SaveModeEntry& entry : saveModeTable()) {
        if (entry.name == name) {
            return entry.mode;
        }
    }
    return std::nullopt;
}

QStringList saveModes() {
    QStringList texts;
    for (const SaveModeEntry& entry : saveModeTable()) {
        texts << entry.text;
    }
    return texts;
}

SlideChoice slideChoiceFor(SaveMode mode, qint16 x, bool topToBottom, const SlideChoice& extras) {
    SlideChoice choice = extras;
    // These fields are reset first, so nothing extras held for them leaks through; size, dpi and
    // skipHidden from extras stay.
    choice.kind = SlideChoice::Kind::Every;
    choice.slide = 0;
    choice.stitched = false;
    // Direction matters only for a stitched picture, so every other mode gets the default.
    choice.topToBottom = true;
    switch (mode) {
        case SaveMode::EachSlide:
            break;
        case SaveMode::AllSlidesOneImage:
            choice.stitched = true;
            choice.topToBottom = topToBottom;
            break;
        case SaveMode::FirstSlide:
        case SaveMode::SecondSlide:
        case SaveMode::XSlide:
            choice.kind = SlideChoice::Kind::One;
            choice.slide = mode == SaveMode::FirstSlide    ? qint16{1}
                           : mode == SaveMode::SecondSlide ? qint16{2}
                                                           : x;
            // One-slide modes drop any slide list, so a list cannot exclude the one slide asked
            // for.
            choice.listed.clear();
            break;
    }
    return choice;
}

}  // namespace dw
