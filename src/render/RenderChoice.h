#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <memory>
#include <optional>

#include <QtGlobal>

#include "render/RenderJob.h"

namespace dw {

// A slide costs about this much before any has been timed.
inline constexpr std::chrono::duration<double> kGuessedRenderTime{0.08};
// Before any slide of a presentation is rendered, its slides are taken to be this large.
inline constexpr qint64 kGuessedSlideBytes = qint64{1280} * 720 * 4;

// What the scheduler holds when a helper asks for work: the unfinished presentations in
// submission order, the picture bytes held against the budget, and the helpers a warm-up
// still wants started.
struct RenderState {
    const std::deque<std::shared_ptr<RenderJob>>& jobs;
    qint64 held = 0;
    qint64 budget = 0;
    int warmWanted = 0;
    bool stopping = false;
};

// One helper as the choice sees it: the presentation it has open (none: it has none), the
// slot it asked for ahead, whether it has an application, and whether its last start failed.
struct HelperState {
    std::shared_ptr<RenderJob> job;
    std::optional<std::size_t> ahead;
    bool hasApp = false;
    bool warmingFailed = false;
};

// What a helper does next: wait, start an application to keep warm, open a presentation
// nobody opened, open one others render to share its slides (join), or render a slot.
struct Assignment {
    enum class Kind { Wait, Warm, Open, Join, Render };
    Kind kind = Kind::Wait;
    std::shared_ptr<RenderJob> job;
    std::size_t slot = 0;
};

// The choices of the render scheduler, as functions of what it holds, so that they can be
// tried without helpers.

// The next assignment of a helper. A Warm takes one off the warm-up's count (the caller's).
Assignment chooseNext(const RenderState& state, const HelperState& helper);

// Whether the next slide of job may be rendered now without holding more picture bytes than
// the budget allows; the slide the conversion waits for next always may.
bool budgetAllows(const RenderState& state, const RenderJob& job);

// Whether another helper should open job too, to render some of the slides left: when nobody
// renders it any more, or when the time that saves is at least the time opening it again
// costs (an import is the dearest step, and a deck opened twice costs the machine twice).
bool worthJoining(const RenderJob& job);

// The deck a helper that would otherwise wait shares (none: none is worth it): one nobody
// renders any more, else the one whose slides left keep each of its helpers longest (by their
// time so far, or their number before any is timed). current: the helper's own, left out.
std::shared_ptr<RenderJob> deckToShare(const RenderState& state, const RenderJob* current);

// The deck a free helper opens (none: every deck is opened): the first nobody opened when its
// run's conversion is at it, else the largest of its run's unopened ones, so that a long deck
// is not left for the end of a run when one helper would render it alone.
std::shared_ptr<RenderJob> deckToOpen(const RenderState& state);

// A deck's file at least this large is worth a second helper opening it at once, while the
// first still opens it, when that helper has nothing else to do: a large file is most often a
// long deck, and waiting for the first open to finish before opening it again puts a whole
// import on the run's critical path.
inline constexpr qint64 kEarlyJoinBytes = qint64{2} * 1024 * 1024;

// The deck a helper with nothing else to do opens beside the helper opening it (none: none is
// worth it): a large one that one helper is opening, when it is the only deck there is.
std::shared_ptr<RenderJob> deckToJoinEarly(const RenderState& state, const RenderJob* current);

// The bytes slot's picture is expected to take: its known size, the last picture rendered
// before it, or a guess.
qint64 estimateBytes(const RenderJob& job, std::size_t slot);

}  // namespace dw
