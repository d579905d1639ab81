#include "job/DeckSteps.h"

#include <algorithm>
#include <limits>

#include "render/RenderedDeck.h"
#include "report/Failure.h"
#include "report/StepTrap.h"

namespace dw {

namespace {

constexpr int kErrObjectNotSet = 91;

QString slidesText(qint32 count) {
    return count == 1 ? QStringLiteral("1 slide") : QStringLiteral("%1 slides").arg(count);
}

}  // namespace

void DeckSteps::open(StepTrap& trap) {
    deck_.waitOpened();
    const std::optional<Failure> notCreated = deck_.createFailure();
    const auto requireApplication = [&] {
        if (notCreated) {
            throw ConsequentFailure(
                QStringLiteral("The presentation application is not available."),
                FailureKind::Unavailable, kErrObjectNotSet);
        }
    };
    created_ = trap.step(118, [&] {
        if (notCreated) {
            throw *notCreated;
        }
    });
    trap.step(120, requireApplication);
    open_ = trap.step(122, [&] {
        requireApplication();
        if (const std::optional<Failure> notOpened = deck_.openFailure()) {
            throw *notOpened;
        }
    });
}

void DeckSteps::requireOpen() const {
    if (!open_) {
        throw ConsequentFailure(QStringLiteral("No presentation is open."), kErrObjectNotSet);
    }
}

qint32 DeckSteps::count() const {
    requireOpen();
    return deck_.count();
}

qint16 DeckSteps::count16() const {
    const qint32 n = count();
    if (n > std::numeric_limits<qint16>::max() || n < std::numeric_limits<qint16>::min()) {
        throw Failure(QStringLiteral("Overflow"), kErrOverflow);
    }
    return static_cast<qint16>(n);
}

std::vector<qint32> DeckSteps::chosenSlides() const {
    return open_ ? deck_.chosenSlides() : std::vector<qint32>{};
}

QString DeckSteps::whyNothingIsAsked() const {
    if (!open_ || !deck_.chosenSlides().empty()) {
        return {};
    }
    const qint32 total = deck_.count();
    if (total < 1) {
        return QStringLiteral("The presentation has no slides.");
    }
    const SlideChoice& choice = deck_.choice();
    if (choice.kind == SlideChoice::Kind::One) {
        if (choice.slide > total) {
            return QStringLiteral("The presentation has only %1.").arg(slidesText(total));
        }
        if (choice.slide < 1) {
            return {};  // no slide of that number: asking for it says so
        }
        return QStringLiteral("Slide %1 is hidden in the slide show.").arg(choice.slide);
    }
    if (!choice.listed.empty() && std::none_of(choice.listed.begin(), choice.listed.end(),
                                               [&](int n) { return n >= 1 && n <= total; })) {
        return QStringLiteral("None of the slides asked for is in the presentation.");
    }
    return QStringLiteral("Every slide asked for is hidden in the slide show.");
}

void DeckSteps::close() {
    requireOpen();
    open_ = false;
}

void DeckSteps::quit() {
    if (!created_) {
        throw ConsequentFailure(QStringLiteral("The presentation application is not available."),
                                FailureKind::Unavailable, kErrObjectNotSet);
    }
}

}  // namespace dw
