#include "job/CombineImages.h"

#include "job/ConversionContext.h"
#include "pictures/PictureSaveFailure.h"
#include "pictures/SavePicture.h"
#include "report/Failure.h"
#include "report/Locations.h"
#include "report/StepTrap.h"

namespace dw {

namespace {

// Steps 100 to 112: the measures start from nothing, in pixels.
void startMeasures(StepTrap& trap) {
    for (int step = 100; step <= 112; step += 2) {
        trap.step(step, [] {});
    }
}

// Step 116 for each picture: one that is missing is reported and takes no place.
StitchLayout measure(StepTrap& trap, const std::vector<StoredPicture>& pictures, bool topToBottom) {
    std::vector<QSize> sizes;
    sizes.reserve(pictures.size());
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const bool loaded = trap.step(116, [&] {
            if (pictures[i].isNull()) {
                throw ConsequentFailure(
                    QStringLiteral("The picture of slide %1 could not be loaded.").arg(i + 1),
                    kErrInvalidCall);
            }
        });
        sizes.push_back(loaded ? pictures[i].size() : QSize());
    }
    return stitchLayout(sizes, topToBottom);
}

// The canvas of the stitched picture, made once at its final size; throws when it cannot be.
QImage makeCanvas(PictureFormat format, const StitchLayout& layout) {
    const StitchedSize size = layout.size;
    if (const QString problem = pictureSizeProblem(format, size.width, size.height);
        !problem.isEmpty()) {
        throw Failure(pictureSaveFailureText(SaveStatus::ValueOverflow, problem),
                      FailureKind::PictureTooLarge, kErrInvalidCall);
    }
    if (layout.empty()) {
        // No slide picture came: each was reported where it failed.
        throw ConsequentFailure(pictureSaveFailureText(SaveStatus::InvalidParameter),
                                kErrInvalidCall);
    }
    QImage canvas = blankCanvas(static_cast<int>(size.width), static_cast<int>(size.height));
    if (canvas.isNull()) {
        throw Failure(pictureSaveFailureText(SaveStatus::OutOfMemory), FailureKind::PictureTooLarge,
                      kErrInvalidCall);
    }
    return canvas;
}

// Steps 142 (top to bottom) or 136 (left to right) and 144 for each picture that has a place:
// drawn when there is a canvas, and released either way.
void drawAndRelease(StepTrap& trap, QImage& canvas, std::vector<StoredPicture>& pictures,
                    const StitchLayout& layout, bool topToBottom) {
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        if (!layout.origins[i]) {
            continue;
        }
        if (!canvas.isNull()) {
            trap.step(topToBottom ? 142 : 136, [&] {
                const QImage picture = pictures[i].unpack();
                if (picture.isNull()) {
                    throw Failure(pictureSaveFailureText(SaveStatus::OutOfMemory),
                                  FailureKind::PictureTooLarge, kErrInvalidCall);
                }
                drawAt(canvas, picture, *layout.origins[i]);
            });
        }
        trap.step(144, [&] { pictures[i].release(); });
    }
}

}  // namespace

void combineImages(ConversionContext& context, const PictureName& output, bool topToBottom,
                   PictureList& pictures, QByteArrayView mark) {
    StepTrap trap(context.failures, location::kCombineImages);
    startMeasures(trap);
    const bool sized = trap.step(114, [&] {
        if (!pictures) {
            throw ConsequentFailure(QStringLiteral("There are no slide pictures to combine."),
                                    kErrSubscript);
        }
    });
    if (!sized) {
        return;  // nothing was rendered: no picture to write
    }
    // Every picture is measured first, so the canvas is made once at its final size.
    const StitchLayout layout = measure(trap, *pictures, topToBottom);
    QImage canvas;
    trap.step(148, [&] { canvas = makeCanvas(context.format, layout); });
    drawAndRelease(trap, canvas, *pictures, layout, topToBottom);
    if (!canvas.isNull()) {
        trap.step(148, [&] {
            savePicture(canvas, output.file, context.format, context.quality(), mark);
            context.wrote(output);
        });
    }
    trap.step(150, [] {});
    trap.step(152, [&] { canvas = QImage(); });
}

}  // namespace dw
