#include "conversion/WholePresentationImage.h"

#include "conversion/AppSession.h"
#include "conversion/CombineDirection.h"
#include "conversion/CombineImages.h"
#include "conversion/ConversionContext.h"
#include "conversion/OutputNames.h"
#include "conversion/SaveAsJPG.h"
#include "settings/Failure.h"
#include "settings/Locations.h"
#include "settings/StepTrap.h"
#include "util/YieldToEventLoop.h"

namespace dw {

void saveAllSlidesAsOneImage(ConversionContext& context, const QString& sourcePath,
                             const QString& prefix) {
    StepTrap trap(context.dialogs, location::kSaveAllSlidesAsOneImage);
    const QString baseName = baseNameOf(trap, sourcePath);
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
    const int last = counted ? count : 1;
    // Once the slides so far are longer than a JPEG may be, the picture cannot be written
    // whatever follows: stop rendering and let the stitching report it, instead of rendering
    // a thousand slides for nothing.
    const bool down = combineDirection() == 1;
    qint64 extent = down ? kBottomStripPixels : 0;
    for (int n = 1; n <= last; ++n) {
        QImage picture;
        trap.step(128, [&] { picture = session.exportSlide(static_cast<qint16>(n)); });
        if (trap.test(130, [&] { return !picture.isNull(); })) {
            trap.step(132, [&] { context.creator = picture; });
            trap.step(134, [&] { picture = context.creator; });
        }
        trap.step(136, [] { yieldToEventLoop(); });
        trap.step(138, [&] {
            if (!pictures || n > static_cast<int>(pictures->size())) {
                throw Failure(QStringLiteral("Subscript out of range"), kErrSubscript);
            }
            (*pictures)[static_cast<size_t>(n - 1)] = StoredPicture(picture);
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
