#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <QImage>
#include <QSize>
#include <QString>

#include "fonts/DrawnFonts.h"
#include "helpers/DeckSnapshot.h"
#include "render/SlideChoice.h"
#include "report/Failure.h"

namespace dw {

// One slide picture as the conversion receives it: the pixels, or why there are none.
struct SlideResult {
    QImage picture;
    std::optional<Failure> failure;
};

// One presentation to render: what the scheduler's helpers learnt of it and the slides they
// rendered, waiting for the conversion that takes them in order. Plain data; the scheduler's
// lock guards every field.
struct RenderJob {
    enum class Stage {
        Waiting,  // nobody has opened it yet
        Opening,  // a helper is opening it
        Open,     // count and the slides to render are known
    };
    enum class SlotState { Unclaimed, Claimed, Ready, Taken };
    struct Slot {
        SlotState state = SlotState::Unclaimed;
        SlideResult result;
        qint64 heldBytes = 0;  // reserved when claimed, the picture's bytes once ready
    };

    RenderJob(QString file, SlideChoice wanted) : path(std::move(file)), choice(wanted) {}

    const QString path;
    const SlideChoice choice;
    // The run that submitted it (0: none said): a run's own decks may be opened out of turn,
    // never ahead of another run's.
    std::uint64_t batch = 0;
    // Its file's size when it was submitted: all that is known of its cost before it opens.
    qint64 fileBytes = 0;

    Stage stage = Stage::Waiting;
    // The file as the first helper opened it: every helper of the presentation is handed it.
    std::shared_ptr<const DeckSnapshot> deck;
    std::optional<Failure> createFailure;  // no application could be had
    std::optional<Failure> openFailure;    // the presentation did not open
    qint32 count = 0;
    std::vector<QSize> sizes;  // stitched choices only: every slide's picture size
    QString applicationName;

    std::vector<qint32> chosen;  // the slides the conversion asked for, in order
    std::vector<qint32> slides;  // of those, the ones to render
    std::vector<Slot> slots;     // one per entry of slides
    std::size_t nextUnclaimed = 0;
    // Slots a helper claimed and was lost before it rendered them (one asked for ahead): the
    // next helper of the presentation takes them before it goes on from nextUnclaimed.
    std::vector<std::size_t> released;
    std::size_t nextTaken = 0;
    int holders = 0;  // helpers that have it open now

    // The conversion is done with it: nothing more is rendered, what is held is dropped.
    bool finished = false;
    // The presentation was lost for good at this slot (a helper died and it would not open
    // again): that slot carries the reason, nothing from it on is rendered or delivered.
    std::optional<std::size_t> givenUpAt;
    std::optional<Failure> givenUpBecause;
    // A second helper could not open it: no more helpers try.
    bool joinRefused = false;

    // What its text was drawn with, as the helpers that rendered slides of it report when they
    // leave it (none told yet: nothing), and how many of them have yet to.
    std::optional<DrawnFonts> fonts;
    int fontReportsDue = 0;

    // For deciding whether another helper should open it too.
    std::chrono::duration<double> openTime{0};
    std::chrono::duration<double> renderTime{0};
    int rendered = 0;

    bool opened() const { return stage == Stage::Open; }
    // A slot that no helper has claimed yet, from nextUnclaimed on.
    bool hasFresh() const {
        return opened() && !finished && nextUnclaimed < slots.size() &&
               (!givenUpAt || nextUnclaimed < *givenUpAt);
    }
    bool hasUnclaimed() const { return hasFresh() || (!finished && !released.empty()); }
    // The slot a helper renders next.
    std::size_t nextSlot() const { return released.empty() ? nextUnclaimed : released.front(); }
    // The first slot no helper has (released ones included).
    std::size_t firstUnclaimed() const {
        std::size_t first = nextUnclaimed;
        for (const std::size_t slot : released) {
            first = std::min(first, slot);
        }
        return first;
    }
};

}  // namespace dw
