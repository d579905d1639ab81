#include "conversion/WholePresentationImage.h"

#include "conversion/AppSession.h"
#include "conversion/CombineDirection.h"
#include "conversion/CombineImages.h"
#include "conversion/ConversionContext.h"
#include "conversion/OutputNames.h"
#include "conversion/SaveAsJPG.h"
#include "conversion/StitchedSize.h"
#include "settings/Failure.h"
#include "settings/Locations.h"
#include "settings/StepTrap.h"
#include "util/RunBesideEventLoop.h"
#include "util/YieldToEventLoop.h"

namespace dw {

namespace {

// Every slide's size, read before anything is rendered; nothing when one cannot be read.
std::optional<std::vector<QSize>> slideSizes(AppSession& session, qint16 count) {
    std::vector<QSize> sizes;
    try {
        for (qint16 n = 1; n <= count; ++n) {
            sizes.push_back(session.slideSize(n));
        }
    } catch (const Failure&) {
        return std::nullopt;
    }
    return sizes;
}

}  // namespace

void saveAllSlidesAsOneImage(ConversionContext& context, const QString& sourcePath,
                             const QString& prefix) {
    StepTrap trap(context.dialogs, location::kSaveAllSlidesAsOneImage);
    const QString baseName = context.outputBase.value_or(baseNameOf(trap, sourcePath));
    AppSession session(context.apps);
    openPresentation(trap, session, sourcePath);

    // Slide pictures stay in memory (packed) until they are stitched: nothing is written
    // beside the user's files but the one combined picture.
    PictureList pictures;
    trap.step(124, [&] {
        const qint32 count = session.slideCount();
        if (count < 1) {
            throw Failure(QStringLiteral("The presentation has no slides."), kErrSubscript);
        }
        pictures.emplace(static_cast<size_t>(count));
    });

    qint16 count = 0;
    const bool counted = trap.step(126, [&] { count = session.slideCount16(); });
    const bool down = combineDirection() == 1;
    if (counted && pictures) {
        const std::optional<std::vector<QSize>> sizes = slideSizes(session, count);
        if (sizes && !stitchedSizeFits(*sizes, down)) {
            // Too large to write whatever the slides show: the stitching reports it at once
            // from the sizes alone, and nothing is rendered.
            for (size_t i = 0; i < sizes->size() && i < pictures->size(); ++i) {
                (*pictures)[i] = StoredPicture::placeholder((*sizes)[i]);
            }
            count = 0;
        }
    }
    const int last = counted ? count : 1;
    // Where the sizes could not be read up front: once the slides so far are longer than a
    // JPEG may be, stop rendering and let the stitching report it.
    qint64 extent = down ? kBottomStripPixels : 0;
    for (int n = 1; n <= last; ++n) {
        QImage picture;
        trap.step(128, [&] { picture = session.exportSlide(static_cast<qint16>(n)); });
        if (session.givenUp()) {
            break;  // the presentation was lost and would not open again
        }
        if (trap.test(130, [&] { return !picture.isNull(); })) {
            trap.step(132, [&] { context.creator = picture; });
            trap.step(134, [&] { picture = context.creator; });
        }
        trap.step(136, [] { yieldToEventLoop(); });
        trap.step(138, [&] {
            if (!pictures || n > static_cast<int>(pictures->size())) {
                throw Failure(QStringLiteral("Subscript out of range"), kErrSubscript);
            }
            StoredPicture& stored = (*pictures)[static_cast<size_t>(n - 1)];
            runBesideEventLoop([&] { stored = StoredPicture(picture); });
        });
        extent += down ? picture.height() : picture.width();
        if (extent > kMaxJpegSide && pictures) {
            pictures->resize(static_cast<size_t>(n));
            break;
        }
        trap.step(140, [] {});
    }
    trap.step(142, [&] { session.close(); });
    trap.step(144, [&] { session.quit(); });
    trap.step(146, [&] { session.dropApplication(); });
    trap.step(148, [&] { session.dropPresentation(); });

    const QString combined = combinedPictureName(prefix, baseName);
    if (trap.test(150, [] { return combineDirection() == 1; })) {
        trap.step(152, [&] { combineImages(context, combined, true, pictures); });
    } else {
        trap.step(154, [&] { combineImages(context, combined, false, pictures); });
    }
}

}  // namespace dw
