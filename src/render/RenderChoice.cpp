#include "render/RenderChoice.h"

#include <algorithm>

namespace dw {

namespace {

// Memory is full of pictures the conversion has not reached yet: help with the presentation
// it waits for, or wait.
Assignment whenBudgetIsFull(const RenderState& state, const std::shared_ptr<RenderJob>& current) {
    const std::shared_ptr<RenderJob>& head = state.jobs.empty() ? current : state.jobs.front();
    if (head != current && head->stage == RenderJob::Stage::Waiting) {
        return {Assignment::Kind::Open, head, 0};
    }
    if (head != current && worthJoining(*head)) {
        return {Assignment::Kind::Join, head, 0};
    }
    return {};
}

}  // namespace

qint64 estimateBytes(const RenderJob& job, std::size_t slot) {
    const qint32 n = job.slides[slot];
    if (n >= 1 && static_cast<std::size_t>(n) <= job.sizes.size()) {
        const QSize size = job.sizes[static_cast<std::size_t>(n - 1)];
        if (!size.isEmpty()) {
            return qint64{size.width()} * size.height() * 4;
        }
    }
    for (std::size_t i = slot; i-- > 0;) {
        if (job.slots[i].heldBytes > 0) {
            return job.slots[i].heldBytes;
        }
    }
    return kGuessedSlideBytes;
}

bool budgetAllows(const RenderState& state, const RenderJob& job) {
    if (state.held == 0) {
        return true;
    }
    // The slide the conversion waits for next always goes ahead.
    const bool head =
        !state.jobs.empty() && state.jobs.front().get() == &job && job.nextSlot() == job.nextTaken;
    return head || state.held + estimateBytes(job, job.nextSlot()) <= state.budget;
}

namespace {

// Slides job still has for its helpers (released ones included).
int slidesLeft(const RenderJob& job) {
    const std::size_t end = job.givenUpAt ? *job.givenUpAt : job.slots.size();
    return static_cast<int>(end - std::min(end, job.nextUnclaimed) + job.released.size());
}

// How long the slides left take, at the time a slide took so far (a guess before any did).
double secondsLeft(const RenderJob& job) {
    const std::chrono::duration<double> perSlide =
        job.rendered > 0 ? job.renderTime / job.rendered : kGuessedRenderTime;
    return perSlide.count() * slidesLeft(job);
}

}  // namespace

bool worthJoining(const RenderJob& job) {
    if (!job.hasUnclaimed() || job.joinRefused) {
        return false;
    }
    if (job.holders < 1) {
        return true;  // left with slides to render and nobody to render them
    }
    const int left = slidesLeft(job);
    if (left <= job.holders) {
        return false;
    }
    // With h helpers the rest takes work / h; one more, which first opens it again, brings
    // that to about (open + work) / (h + 1). Opening again costs the machine as much as the
    // import did, so a deck is shared only when that saves at least as much time.
    const double h = job.holders;
    const double open = job.openTime.count();
    const double saved = (secondsLeft(job) - h * open) / (h * (h + 1));
    return saved >= open;
}

std::shared_ptr<RenderJob> deckToShare(const RenderState& state, const RenderJob* current) {
    std::shared_ptr<RenderJob> best;
    double longest = 0;
    for (const auto& job : state.jobs) {
        if (job.get() == current || !worthJoining(*job) || !budgetAllows(state, *job)) {
            continue;
        }
        if (job->holders < 1) {
            return job;  // nobody renders it any more
        }
        const double perHelper = secondsLeft(*job) / job->holders;
        if (!best || perHelper > longest) {
            best = job;
            longest = perHelper;
        }
    }
    return best;
}

std::shared_ptr<RenderJob> deckToOpen(const RenderState& state) {
    const auto waiting = [](const auto& job) { return job->stage == RenderJob::Stage::Waiting; };
    const auto first = std::find_if(state.jobs.begin(), state.jobs.end(), waiting);
    if (first == state.jobs.end()) {
        return nullptr;
    }
    const std::uint64_t batch = (*first)->batch;
    const auto sameRun = [batch](const auto& job) { return job->batch == batch; };
    // The conversion takes its run's decks in order and waits for the oldest it has not
    // finished: one nobody opened holds it up.
    if (batch == 0 || std::find_if(state.jobs.begin(), first, sameRun) == first) {
        return *first;
    }
    std::shared_ptr<RenderJob> largest = *first;
    for (auto it = std::next(first); it != state.jobs.end(); ++it) {
        if (waiting(*it) && sameRun(*it) && (*it)->fileBytes > largest->fileBytes) {
            largest = *it;
        }
    }
    return largest;
}

std::shared_ptr<RenderJob> deckToJoinEarly(const RenderState& state, const RenderJob* current) {
    // Only a deck that is all the work there is: beside others (a service's requests), the
    // import would hold up the next deck to come and cost the machine twice for it.
    if (state.jobs.size() != 1) {
        return nullptr;
    }
    const std::shared_ptr<RenderJob>& job = state.jobs.front();
    // The file the first helper reads must be there for this one to read the same.
    const bool worth = job.get() != current && job->stage == RenderJob::Stage::Opening &&
                       job->deck && job->holders == 1 && !job->joinRefused && !job->finished &&
                       job->fileBytes >= kEarlyJoinBytes;
    return worth ? job : nullptr;
}

Assignment chooseNext(const RenderState& state, const HelperState& helper) {
    if (state.stopping) {
        return {};
    }
    const std::shared_ptr<RenderJob>& current = helper.job;
    if (current && helper.ahead) {
        return {Assignment::Kind::Render, current, *helper.ahead};
    }
    if (current && current->holders > 1) {
        // Whole decks while decks wait unopened: one of a shared deck's helpers leaves it to
        // the others for a deck that came since (a service's next request).
        if (std::shared_ptr<RenderJob> unopened = deckToOpen(state)) {
            return {Assignment::Kind::Open, unopened, 0};
        }
    }
    if (current && current->hasUnclaimed()) {
        if (budgetAllows(state, *current)) {
            return {Assignment::Kind::Render, current, current->nextSlot()};
        }
        return whenBudgetIsFull(state, current);
    }
    if (current && !current->opened()) {
        return {};  // opened beside the helper still opening it: its slides come when it has
    }
    if (std::shared_ptr<RenderJob> unopened = deckToOpen(state)) {
        return {Assignment::Kind::Open, unopened, 0};
    }
    // Whole decks go to helpers while there are decks nobody opened; only a helper that would
    // otherwise wait shares one.
    if (std::shared_ptr<RenderJob> shared = deckToShare(state, current.get())) {
        return {Assignment::Kind::Join, shared, 0};
    }
    if (std::shared_ptr<RenderJob> early = deckToJoinEarly(state, current.get())) {
        return {Assignment::Kind::Join, early, 0};
    }
    // Nothing to do yet while there is work about (or a warm-up was asked for): start a
    // helper now, so that it is warm when a presentation is worth joining, not started then.
    if (!helper.hasApp && !current && !helper.warmingFailed &&
        (!state.jobs.empty() || state.warmWanted > 0)) {
        return {Assignment::Kind::Warm, nullptr, 0};
    }
    return {};
}

}  // namespace dw
