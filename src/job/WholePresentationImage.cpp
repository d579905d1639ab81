#include "job/WholePresentationImage.h"

#include "job/ConversionContext.h"
#include "job/DeckSteps.h"
#include "job/OutputNames.h"
#include "pictures/CombineImages.h"
#include "pictures/PictureMark.h"
#include "pictures/SavePicture.h"
#include "pictures/StitchedSize.h"
#include "render/RenderedDeck.h"
#include "report/Failure.h"
#include "report/Locations.h"
#include "report/StepTrap.h"

namespace dw {

namespace {

// The sizes of these slides' pictures, read before anything is rendered; nothing when one
// cannot be read.
std::optional<std::vector<QSize>> slideSizes(const RenderedDeck& deck,
                                             const std::vector<qint32>& slides) {
    std::vector<QSize> sizes;
    try {
        for (const qint32 n : slides) {
            sizes.push_back(deck.pictureSize(n));
        }
    } catch (const Failure&) {
        return std::nullopt;
    }
    return sizes;
}

}  // namespace

void saveAllSlidesAsOneImage(ConversionContext& context, const QString& sourcePath,
                             const QString& prefix) {
    StepTrap trap(context.failures, location::kSaveAllSlidesAsOneImage);
    const QString baseName = context.outputBase.value_or(baseNameOf(trap, sourcePath));
    DeckSteps deck(context.deck);
    deck.open(trap);

    // Slide pictures stay in memory (packed) until they are stitched: nothing is written
    // beside the user's files but the one combined picture. The slides are every slide of the
    // presentation, or those the run chose.
    PictureList pictures;
    std::vector<qint32> wanted;
    qint32 total = 0;
    trap.step(124, [&] {
        total = deck.count();
        wanted = deck.chosenSlides();
        if (const QString nothing = deck.whyNothingIsAsked(); !nothing.isEmpty()) {
            throw Failure(nothing, FailureKind::NoSuchSlide, kErrSubscript);
        }
        pictures.emplace(wanted.size());
    });

    // The count as a 16-bit number: one past that (or none at all) is reported at this step.
    const bool counted = trap.step(126, [&] { (void)deck.count16(); });
    // The slides to render, one entry of the picture list each. When the count could not be
    // read, the steps still go through the first slide so that each failure is reported.
    std::vector<qint32> order = counted ? wanted : std::vector<qint32>{1};
    const bool down = context.deck.choice().topToBottom;
    const int maxSide = maxPictureSide(context.format);
    if (counted && pictures) {
        const std::optional<std::vector<QSize>> sizes = slideSizes(context.deck, wanted);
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
    for (std::size_t k = 0; k < order.size() && !context.isStopped(); ++k) {
        const qint32 n = order[k];
        QImage picture;
        trap.step(128, [&] {
            deck.requireOpen();
            picture = context.deck.take(n);
        });
        if (context.slideTaken) {
            context.slideTaken(!picture.isNull());
        }
        if (deck.isOpen() && context.deck.givenUpBy(n)) {
            break;  // the presentation was lost and would not open again
        }
        if (trap.test(130, [&] { return !picture.isNull(); })) {
            trap.step(132, [] {});  // the picture is stitched as it was rendered
            trap.step(134, [] {});
        }
        trap.step(136, [] {});
        trap.step(138, [&] {
            if (!pictures || k >= pictures->size()) {
                throw ConsequentFailure(QStringLiteral("Subscript out of range"),
                                        FailureKind::NoSuchSlide, kErrSubscript);
            }
            (*pictures)[k] = StoredPicture(picture);
        });
        extent += down ? picture.height() : picture.width();
        if (extent > maxSide && pictures) {
            pictures->resize(k + 1);
            break;
        }
        trap.step(140, [] {});
    }
    trap.step(142, [&] { deck.close(); });
    trap.step(144, [&] { deck.quit(); });
    trap.step(146, [] {});  // the application is let go
    trap.step(148, [] {});  // and the presentation
    if (context.isStopped()) {
        return;  // a stopped run writes no picture of half the slides
    }

    const QString combined = combinedPictureName(prefix, baseName, context.format);
    // The picture says which slides of how many it shows.
    const QByteArray mark = PictureMark{std::vector<int>(wanted.begin(), wanted.end()),
                                        std::max(total, qint32{1}), true, context.deckIdentity}
                                .text();
    if (trap.test(150, [&] { return down; })) {
        trap.step(152, [&] { combineImages(context, combined, true, pictures, mark); });
    } else {
        trap.step(154, [&] { combineImages(context, combined, false, pictures, mark); });
    }
}

}  // namespace dw
