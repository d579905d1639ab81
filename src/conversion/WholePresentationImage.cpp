#include "conversion/WholePresentationImage.h"

#include "conversion/AppSession.h"
#include "conversion/CombineDirection.h"
#include "conversion/CombineImages.h"
#include "conversion/ConversionContext.h"
#include "conversion/OutputNames.h"
#include "conversion/PictureMark.h"
#include "conversion/SavePicture.h"
#include "conversion/StitchedSize.h"
#include "report/Failure.h"
#include "report/Locations.h"
#include "report/StepTrap.h"
#include "util/RunBesideEventLoop.h"
#include "util/YieldToEventLoop.h"

namespace dw {

namespace {

// The sizes of these slides' pictures, read before anything is rendered; nothing when one
// cannot be read.
std::optional<std::vector<QSize>> slideSizes(AppSession& session, const std::vector<int>& slides) {
    std::vector<QSize> sizes;
    try {
        for (const int n : slides) {
            sizes.push_back(session.slideSize(static_cast<qint16>(n)));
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
    // beside the user's files but the one combined picture. The slides are every slide of the
    // presentation, or those the run chose.
    PictureList pictures;
    std::vector<int> wanted;
    qint32 total = 0;
    trap.step(124, [&] {
        total = session.slideCount();
        if (total < 1) {
            throw Failure(QStringLiteral("The presentation has no slides."), kErrSubscript);
        }
        wanted = session.wantedSlides(total);
        if (wanted.empty()) {
            throw Failure(QStringLiteral("None of the slides asked for is in the presentation."),
                          kErrSubscript);
        }
        pictures.emplace(wanted.size());
    });

    // The count as a 16-bit number: one past that (or none at all) is reported at this step.
    const bool counted = trap.step(126, [&] { (void)session.slideCount16(); });
    // The slides to render, one entry of the picture list each. When the count could not be
    // read, the steps still go through the first slide so that each failure is reported.
    std::vector<int> order = counted ? wanted : std::vector<int>{1};
    const bool down = combineDirection() == 1;
    const int maxSide = maxPictureSide(context.format);
    if (counted && pictures) {
        const std::optional<std::vector<QSize>> sizes = slideSizes(session, wanted);
        if (sizes && !stitchedSizeFits(*sizes, down, maxSide)) {
            // Too large to write whatever the slides show: the stitching reports it at once
            // from the sizes alone, and nothing is rendered.
            for (size_t i = 0; i < sizes->size() && i < pictures->size(); ++i) {
                (*pictures)[i] = StoredPicture::placeholder((*sizes)[i]);
            }
            order.clear();
        }
    }
    // Where the sizes could not be read up front: once the slides so far are longer than a
    // picture may be, stop rendering and let the stitching report it.
    qint64 extent = down ? kBottomStripPixels : 0;
    for (std::size_t k = 0; k < order.size(); ++k) {
        const auto n = static_cast<qint16>(order[k]);
        QImage picture;
        trap.step(128, [&] { picture = session.exportSlide(n); });
        if (session.givenUp()) {
            break;  // the presentation was lost and would not open again
        }
        if (trap.test(130, [&] { return !picture.isNull(); })) {
            trap.step(132, [&] { context.creator = picture; });
            trap.step(134, [&] { picture = context.creator; });
        }
        trap.step(136, [] { yieldToEventLoop(); });
        trap.step(138, [&] {
            if (!pictures || k >= pictures->size()) {
                throw Failure(QStringLiteral("Subscript out of range"), kErrSubscript);
            }
            StoredPicture& stored = (*pictures)[k];
            runBesideEventLoop([&] { stored = StoredPicture(picture); });
        });
        extent += down ? picture.height() : picture.width();
        if (extent > maxSide && pictures) {
            pictures->resize(k + 1);
            break;
        }
        trap.step(140, [] {});
    }
    trap.step(142, [&] { session.close(); });
    trap.step(144, [&] { session.quit(); });
    trap.step(146, [&] { session.dropApplication(); });
    trap.step(148, [&] { session.dropPresentation(); });

    const QString combined = combinedPictureName(prefix, baseName, context.format);
    // The picture says which slides of how many it shows.
    const QByteArray mark = PictureMark{wanted, std::max(total, qint32{1}), true}.text();
    if (trap.test(150, [] { return combineDirection() == 1; })) {
        trap.step(152, [&] { combineImages(context, combined, true, pictures, mark); });
    } else {
        trap.step(154, [&] { combineImages(context, combined, false, pictures, mark); });
    }
}

}  // namespace dw
