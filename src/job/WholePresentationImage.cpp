#include "job/WholePresentationImage.h"

#include "job/CombineImages.h"
#include "job/ConversionContext.h"
#include "job/DeckSteps.h"
#include "job/OutputNames.h"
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

// What is known of the slides once the presentation is counted: the slides chosen, the
// presentation's count, the picture list sized for them, and the slides to render in order.
struct Counted {
    std::vector<qint32> wanted;
    qint32 total = 0;
    PictureList pictures;
    bool fitsSixteenBits = false;
    std::vector<qint32> order;
};

// Steps 124 and 126. When the count could not be read, the steps still go through the first
// slide so that each failure is reported.
Counted countSlides(StepTrap& trap, DeckSteps& deck) {
    Counted counted;
    trap.step(124, [&] {
        counted.total = deck.count();
        counted.wanted = deck.chosenSlides();
        if (const QString nothing = deck.whyNothingIsAsked(); !nothing.isEmpty()) {
            throw Failure(nothing, FailureKind::NoSuchSlide, kErrSubscript);
        }
        counted.pictures.emplace(counted.wanted.size());
    });
    // The count as a 16-bit number: one past that (or none at all) is reported at this step.
    counted.fitsSixteenBits = trap.step(126, [&] { (void)deck.count16(); });
    counted.order = counted.fitsSixteenBits ? counted.wanted : std::vector<qint32>{1};
    return counted;
}

// Too large to write whatever the slides show: the stitching reports it at once from the
// sizes alone, and nothing is rendered.
void giveUpWhenTooLarge(ConversionContext& context, Counted& counted, bool down, int maxSide) {
    if (!counted.pictures || !counted.fitsSixteenBits) {
        return;
    }
    const std::optional<std::vector<QSize>> sizes = slideSizes(context.deck, counted.wanted);
    if (sizes && !stitchedSizeFits(*sizes, down, maxSide)) {
        for (size_t i = 0; i < sizes->size() && i < counted.pictures->size(); ++i) {
            (*counted.pictures)[i] = StoredPicture::placeholder((*sizes)[i]);
        }
        counted.order.clear();
    }
}

// Steps 128 to 140 for each slide: its rendered picture kept (packed) for the stitching. Where
// the sizes could not be read up front, rendering stops once the slides so far are longer
// than a picture may be, and the stitching reports it.
void takeSlides(StepTrap& trap, ConversionContext& context, DeckSteps& deck, Counted& counted,
                bool down, int maxSide) {
    PictureList& pictures = counted.pictures;
    qint64 extent = down ? kBottomStripPixels : 0;
    for (std::size_t k = 0; k < counted.order.size() && !context.isStopped(); ++k) {
        const qint32 n = counted.order[k];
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
    Counted counted = countSlides(trap, deck);
    const bool down = context.deck.choice().topToBottom;
    const int maxSide = maxPictureSide(context.format);
    giveUpWhenTooLarge(context, counted, down, maxSide);
    takeSlides(trap, context, deck, counted, down, maxSide);
    trap.step(142, [&] { deck.close(); });
    trap.step(144, [&] { deck.quit(); });
    trap.step(146, [] {});  // the application is let go
    trap.step(148, [] {});  // and the presentation
    if (context.isStopped()) {
        return;  // a stopped run writes no picture of half the slides
    }

    const PictureName combined =
        combinedPicture(prefix, baseName, context.shownBase.value_or(baseName), context.format);
    // The picture says which slides of how many it shows.
    const QByteArray mark =
        PictureMark{std::vector<int>(counted.wanted.begin(), counted.wanted.end()),
                    std::max(counted.total, qint32{1}), true, context.deckIdentity}
            .text();
    if (trap.test(150, [&] { return down; })) {
        trap.step(152, [&] { combineImages(context, combined, true, counted.pictures, mark); });
    } else {
        trap.step(154, [&] { combineImages(context, combined, false, counted.pictures, mark); });
    }
}

}  // namespace dw
