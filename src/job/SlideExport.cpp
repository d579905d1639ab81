#include "job/SlideExport.h"

#include "job/ConversionContext.h"
#include "job/DeckSteps.h"
#include "job/OutputNames.h"
#include "pictures/PictureMark.h"
#include "pictures/PictureSaveFailure.h"
#include "render/RenderedDeck.h"
#include "report/Locations.h"
#include "report/StepTrap.h"

namespace dw {

namespace {

// Steps 126 to 134 for one slide: take its rendered picture and write it. Slide pictures
// never touch the disk; only the picture the user asked for is written. False when the write
// failed for a cause that fails every later picture of the file too (the folder is gone or
// full): that is reported once, and the file ends there.
bool exportOneSlide(StepTrap& trap, ConversionContext& context, const DeckSteps& deck,
                    const QString& prefix, const QString& baseName, qint16 n,
                    const QByteArray& mark) {
    bool lasting = false;
    QImage picture;
    trap.step(126, [&] {
        deck.requireOpen();
        picture = context.deck.take(n);
    });
    if (context.slideTaken) {
        context.slideTaken(!picture.isNull());
    }
    if (trap.test(128, [&] { return !picture.isNull(); })) {
        trap.step(130, [] {});  // the picture is written as it was rendered
        trap.step(132, [&] {
            const quint8 quality = context.quality();
            try {
                const PictureName name = slidePicture(
                    prefix, baseName, context.shownBase.value_or(baseName), n, context.format);
                savePicture(picture, name.file, context.format, quality, mark);
                context.wrote(name);
            } catch (const PictureSaveFailure& failure) {
                lasting = failure.recurs();
                throw;
            }
        });
    }
    trap.step(134, [] {});
    return !lasting;
}

void closePresentation(StepTrap& trap, DeckSteps& deck, int firstStep) {
    trap.step(firstStep, [&] { deck.close(); });
    trap.step(firstStep + 2, [&] { deck.quit(); });
    trap.step(firstStep + 4, [] {});  // the application is let go
    trap.step(firstStep + 6, [] {});  // and the presentation
}

}  // namespace

void saveEachSlideAsImage(ConversionContext& context, const QString& sourcePath,
                          const QString& prefix) {
    StepTrap trap(context.failures, location::kSaveEachSlideAsImage);
    const QString baseName = context.outputBase.value_or(baseNameOf(trap, sourcePath));
    DeckSteps deck(context.deck);
    deck.open(trap);

    qint16 count = 0;
    std::vector<qint32> wanted;
    QString nothing;
    // A count that cannot be read is a failed loop test: the body still runs once. A
    // presentation with nothing to write says why, and nothing is taken.
    const bool counted = trap.step(124, [&] {
        count = deck.count16();
        wanted = deck.chosenSlides();
        nothing = deck.whyNothingIsAsked();
        if (!nothing.isEmpty()) {
            throw Failure(nothing, FailureKind::NoSuchSlide, kErrSubscript);
        }
    });
    const std::vector<qint32> order =
        counted ? wanted : (nothing.isEmpty() ? std::vector<qint32>{1} : std::vector<qint32>{});
    // Every picture says which slides of how many this conversion writes.
    const QByteArray mark = PictureMark{std::vector<int>(wanted.begin(), wanted.end()), count,
                                        false, context.deckIdentity}
                                .text();
    for (const qint32 n : order) {
        if (context.isStopped() ||
            !exportOneSlide(trap, context, deck, prefix, baseName, static_cast<qint16>(n), mark) ||
            context.deck.givenUpBy(n)) {
            break;  // nothing more can come of this file
        }
        trap.step(136, [] {});
    }
    closePresentation(trap, deck, 138);
}

void saveXSlideAsImage(ConversionContext& context, const QString& sourcePath, qint16 x,
                       const QString& prefix) {
    StepTrap trap(context.failures, location::kSaveXSlideAsImage);
    const QString baseName = context.outputBase.value_or(baseNameOf(trap, sourcePath));
    DeckSteps deck(context.deck);
    deck.open(trap);

    qint32 count = 0;
    QString nothing;
    // A count that cannot be read is a failed test, which counts as passed; a number below 1
    // passes too, and asking for that slide says there is none.
    const bool go = trap.test(124, [&] {
        count = deck.count();
        nothing = deck.whyNothingIsAsked();
        if (!nothing.isEmpty()) {
            throw Failure(nothing, FailureKind::NoSuchSlide, kErrSubscript);
        }
        return count >= x;
    });
    if (go && nothing.isEmpty()) {
        exportOneSlide(
            trap, context, deck, prefix, baseName, x,
            PictureMark{{x}, std::max(count, qint32{x}), false, context.deckIdentity}.text());
    }
    closePresentation(trap, deck, 136);
}

}  // namespace dw
