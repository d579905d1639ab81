/*
 * Stitches a deck's slide pictures into one image, top to bottom or left to right, and saves it.
 * Every picture is measured first to work out its offset and the canvas size. The canvas is then
 * allocated once, and each picture is unpacked, copied in and released. Finally the canvas is
 * saved and its memory dropped. Each piece of work runs as a numbered trap step, which records a
 * thrown failure and yields false, so one bad picture is skipped while the others go on.
 */
#include "pictures/CombineImages.h"

#include <algorithm>
#include <cstring>

#include "job/ConversionContext.h"
#include "pictures/PictureSaveFailure.h"
#include "pictures/SavePicture.h"
#include "report/Failure.h"
#include "report/Locations.h"
#include "report/StepTrap.h"

namespace dw {

namespace {

// Where the picture at index in pictures goes: its top-left corner on the canvas, in pixels.
struct Placement {
    qsizetype index;
    int x;
    int y;
};

// Copies picture into canvas with its top-left corner at (x, y); both are Format_RGB32.
void blit(QImage& canvas, const QImage& picture, int x, int y) {
    const auto rowBytes = static_cast<size_t>(picture.width()) * 4;
    for (int row = 0; row < picture.height(); ++row) {
        std::memcpy(canvas.scanLine(y + row) + qsizetype{x} * 4, picture.constScanLine(row),
                    rowBytes);
    }
}

}  // namespace

void combineImages(ConversionContext& context, const QString& outputFile, bool topToBottom,
                   PictureList& pictures, QByteArrayView mark) {
    StepTrap trap(context.failures, location::kCombineImages);
    qint64 maxW = 0, maxH = 0, totalW = 0, totalH = 0;
    trap.step(100, [&] { maxW = 0; });
    trap.step(102, [&] { maxH = 0; });
    trap.step(104, [&] { totalW = 0; });
    trap.step(106, [&] { totalH = 0; });
    trap.step(108, [] {});  // the canvas works in pixels
    trap.step(110, [] {});
    trap.step(112, [] {});

    const bool sized = trap.step(114, [&] {
        if (!pictures) {
            throw ConsequentFailure(QStringLiteral("There are no slide pictures to combine."),
                                    kErrSubscript);
        }
    });
    // With no picture list at all nothing further can be done, so the method ends after that one
    // report.
    if (!sized) {
        return;  // nothing was rendered: no picture to write
    }

    // Measure every picture first, so the canvas is made once at its final size.
    std::vector<Placement> placements;
    placements.reserve(pictures->size());
    for (qsizetype i = 0; i < static_cast<qsizetype>(pictures->size()); ++i) {
        const StoredPicture& picture = (*pictures)[static_cast<size_t>(i)];
        const bool loaded = trap.step(116, [&] {
            if (picture.isNull()) {
                throw ConsequentFailure(
                    QStringLiteral("The picture of slide %1 could not be loaded.").arg(i + 1),
                    kErrInvalidCall);
            }
        });
        // A picture that failed to load gets no placement, so it leaves no gap between the others.
        if (!loaded) {
            continue;
        }
        const qint64 w = picture.size().width();
        const qint64 h = picture.size().height();
        maxW = std::max(maxW, w);
        maxH = std::max(maxH, h);
        // Each picture starts where the running total stood before it: heights 720 and 540 give y
        // of 0 and 720 and a total of 1,260.
        if (topToBottom) {
            totalH += h;
            placements.push_back({i, 0, static_cast<int>(totalH - h)});
        } else {
            totalW += w;
            placements.push_back({i, static_cast<int>(totalW - w), 0});
        }
    }

    const qint64 width = topToBottom ? maxW : totalW;
    // Top to bottom, the canvas is as wide as the widest picture and has kBottomStripPixels extra
    // rows below the last one. Left to right, it is as tall as the tallest. Smaller pictures leave
    // background beside them.
    const qint64 height = topToBottom ? totalH + kBottomStripPixels : maxH;
    QImage canvas;
    const bool fits = trap.step(148, [&] {
        // The format's size limits are checked before the narrowing casts and the allocation.
        if (const QString problem = pictureSizeProblem(context.format, width, height);
            !problem.isEmpty()) {
            throw Failure(pictureSaveFailureText(SaveStatus::ValueOverflow, problem),
                          FailureKind::PictureTooLarge, kErrInvalidCall);
        }
        if (placements.empty()) {
            // No slide picture came: each was reported where it failed.
            throw ConsequentFailure(pictureSaveFailureText(SaveStatus::InvalidParameter),
                                    kErrInvalidCall);
        }
        if (width <= 0 || height <= 0) {
            throw Failure(pictureSaveFailureText(SaveStatus::InvalidParameter), kErrInvalidCall);
        }
        canvas = QImage(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
        if (canvas.isNull()) {
            throw Failure(pictureSaveFailureText(SaveStatus::OutOfMemory),
                          FailureKind::PictureTooLarge, kErrInvalidCall);
        }
        canvas.fill(kCanvasBackground);
    });

    for (const Placement& place : placements) {
        StoredPicture& stored = (*pictures)[static_cast<size_t>(place.index)];
        // When the canvas could not be made the pictures are still walked, so that each one is
        // released.
        if (fits) {
            trap.step(topToBottom ? 142 : 136, [&] {
                const QImage picture = stored.unpack();
                if (picture.isNull()) {
                    throw Failure(pictureSaveFailureText(SaveStatus::OutOfMemory),
                                  FailureKind::PictureTooLarge, kErrInvalidCall);
                }
                blit(canvas, picture, place.x, place.y);
            });
        }
        // Releasing each picture right after it is copied keeps at most one unpacked picture in
        // memory alongside the canvas.
        trap.step(144, [&] { stored.release(); });
    }

    if (fits) {
        trap.step(148, [&] {
            const quint8 quality = context.quality();
            savePicture(canvas, outputFile, context.format, quality, mark);
            // The written callback hears of the file only once savePicture has returned without
            // throwing.
            if (context.written) {
                context.written(outputFile);
            }
        });
    }
    trap.step(150, [] {});
    // Drops the canvas's pixels before the method returns.
    trap.step(152, [&] { canvas = QImage(); });
}

}  // namespace dw
