#include "conversion/SlideExport.h"

#include "conversion/AppSession.h"
#include "conversion/ConversionContext.h"
#include "conversion/OutputNames.h"
#include "conversion/PictureMark.h"
#include "conversion/PictureSaveFailure.h"
#include "report/Locations.h"
#include "report/StepTrap.h"
#include "util/RunBesideEventLoop.h"
#include "util/YieldToEventLoop.h"

namespace dw {

namespace {

// Steps 126 to 134 for one slide: render it into the holder and write it. Slide pictures
// never touch the disk; only the JPG the user asked for is written. False when the write
// failed for a cause that fails every later picture of the file too (the folder is gone or
// full): that is reported once, and the file ends there.
bool exportOneSlide(StepTrap& trap, ConversionContext& context, AppSession& session,
                    const QString& prefix, const QString& baseName, qint16 n,
                    const QByteArray& mark) {
    bool lasting = false;
    QImage picture;
    trap.step(126, [&] { picture = session.exportSlide(n); });
    if (trap.test(128, [&] { return !picture.isNull(); })) {
        trap.step(130, [&] { context.creator = picture; });
        trap.step(132, [&] {
            const quint8 quality = context.quality();
            try {
                const QString name = slidePictureName(prefix, baseName, n, context.format);
                runBesideEventLoop(
                    [&] { savePicture(context.creator, name, context.format, quality, mark); });
                if (context.written) {
                    context.written(name);
                }
            } catch (const PictureSaveFailure& failure) {
                lasting = failure.recurs();
                throw;
            }
        });
    }
    trap.step(134, [] { yieldToEventLoop(); });
    return !lasting;
}

}  // namespace

void saveEachSlideAsImage(ConversionContext& context, const QString& sourcePath,
                          const QString& prefix) {
    StepTrap trap(context.dialogs, location::kSaveEachSlideAsImage);
    const QString baseName = context.outputBase.value_or(baseNameOf(trap, sourcePath));
    AppSession session(context.apps);
    openPresentation(trap, session, sourcePath);

    qint16 count = 0;
    // A count that cannot be read is a failed loop test: the body still runs once.
    const bool counted = trap.step(124, [&] { count = session.slideCount16(); });
    // Every picture says which slides of how many this conversion writes.
    const std::vector<int> wanted = counted ? session.wantedSlides(count) : std::vector<int>{};
    const QByteArray mark = PictureMark{wanted, count, false}.text();
    for (const int n : counted ? wanted : session.wantedSlides(1)) {
        if (!exportOneSlide(trap, context, session, prefix, baseName, static_cast<qint16>(n),
                            mark) ||
            session.givenUp()) {
            break;  // nothing more can come of this file
        }
        trap.step(136, [] {});
    }
    trap.step(138, [&] { session.close(); });
    trap.step(140, [&] { session.quit(); });
    trap.step(142, [&] { session.dropApplication(); });
    trap.step(144, [&] { session.dropPresentation(); });
}

void saveXSlideAsImage(ConversionContext& context, const QString& sourcePath, qint16 x,
                       const QString& prefix) {
    StepTrap trap(context.dialogs, location::kSaveXSlideAsImage);
    const QString baseName = context.outputBase.value_or(baseNameOf(trap, sourcePath));
    AppSession session(context.apps);
    openPresentation(trap, session, sourcePath);

    qint32 count = 0;
    if (trap.test(124, [&] { return (count = session.slideCount()) >= x; }) &&
        session.wantsSlide(x)) {
        exportOneSlide(trap, context, session, prefix, baseName, x,
                       PictureMark{{x}, std::max(count, qint32{x}), false}.text());
    }
    trap.step(136, [&] { session.close(); });
    trap.step(138, [&] { session.quit(); });
    trap.step(140, [&] { session.dropApplication(); });
    trap.step(142, [&] { session.dropPresentation(); });
}

}  // namespace dw
