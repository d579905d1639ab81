// What a helper of the render scheduler does next, from what the scheduler holds: decks in
// submission order (unopened, being opened, open with slides claimed), what the helper has
// open, the picture bytes held against the budget. No helper runs.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "helpers/DeckSnapshot.h"
#include "render/RenderChoice.h"

namespace dw {
namespace {

using Kind = Assignment::Kind;
using Stage = RenderJob::Stage;

// The budget is ten guessed slides, so held = kBudget means memory is full.
constexpr qint64 kBudget = 10 * kGuessedSlideBytes;

// One deck as the scheduler knows it; an open one has slides, claimed from the first on.
struct Deck {
    // Open by default; Waiting is unopened and Opening is being opened.
    Stage stage = Stage::Open;
    int slides = 0;
    // The first `claimed` slots are marked claimed, in slide order.
    int claimed = 0;
    // The number of helpers that have this deck open.
    int holders = 0;
    // Its opening time, weighed against the rendering time sharing would save.
    double openSeconds = 0;
    double slideSeconds = 0;  // a slide's time so far; 0: none rendered yet
    // Set once a second helper has failed to open the deck.
    bool joinRefused = false;
    std::uint64_t run = 0;  // the run that submitted it; 0: none said
    // Compared with kEarlyJoinBytes, and used to open a run's largest unopened deck first.
    qint64 fileBytes = 0;
    bool read = true;  // its file was read by the helper opening it (one being opened)
};

struct Case {
    const char* what = "";
    std::vector<Deck> decks = {};
    int holds = -1;  // the deck the helper has open, -1: none
    // A slot asked for out of order, served before the next unclaimed one.
    std::optional<std::size_t> ahead = std::nullopt;
    // Whether the helper already has an application running.
    bool hasApp = true;
    // A failed warm start stops further warm starts.
    bool warmingFailed = false;
    // Picture bytes held, compared with kBudget.
    qint64 held = 0;
    // How many warm-ups were asked for before any deck.
    int warmWanted = 0;
    // A stopping scheduler hands out only Wait.
    bool stopping = false;
    // Expected: what it does, with which deck (-1: none) and slot.
    Kind kind = Kind::Wait;
    int deck = -1;
    std::size_t slot = 0;
};

// Builds the RenderJob the scheduler would hold for a Deck: slides 1..n, one slot each, the first
// `claimed` marked Claimed, and nextUnclaimed pointing past them.
std::shared_ptr<RenderJob> jobOf(const Deck& deck) {
    auto job = std::make_shared<RenderJob>(QStringLiteral("deck.pptx"), SlideChoice::every());
    job->stage = deck.stage;
    job->holders = deck.holders;
    job->joinRefused = deck.joinRefused;
    job->batch = deck.run;
    job->fileBytes = deck.fileBytes;
    // "File read" is shown by a DeckSnapshot on the job; read = false leaves the job without one.
    if (deck.stage == Stage::Opening && deck.read) {
        job->deck = std::make_shared<DeckSnapshot>(QStringLiteral("/nonexistent/deck.pptx"));
    }
    for (int n = 1; n <= deck.slides; ++n) {
        job->slides.push_back(n);
    }
    job->slots.resize(job->slides.size());
    for (int i = 0; i < deck.claimed; ++i) {
        job->slots[static_cast<std::size_t>(i)].state = RenderJob::SlotState::Claimed;
    }
    job->nextUnclaimed = static_cast<std::size_t>(deck.claimed);
    job->openTime = std::chrono::duration<double>(deck.openSeconds);
    // The average slide time is renderTime / rendered, so 10 claimed at 0.5 s gives 5 s over 10.
    // When slideSeconds is 0 the deck counts as untimed.
    if (deck.slideSeconds > 0) {
        job->rendered = deck.claimed;
        job->renderTime = std::chrono::duration<double>(deck.slideSeconds * deck.claimed);
    }
    return job;
}

// The cases use designated initializers, so fields left out keep their defaults. For sharing,
// slides left times slide time are weighed against the opening time. Join cases: 90 × 0.5 s = 45 s
// against 1 s, and 998 × 0.2 s ≈ 200 s against 3 s. Wait cases: 2 × 0.1 s = 0.2 s against 5 s, and
// 10 × 0.5 s = 5 s against 2 s. With 30 left at 0.5 s (15 s) against 2 s, one holder takes a
// second helper but two holders do not take a third.
const Case kCases[] = {
    {.what = "a helper goes on with the deck it has open",
     .decks = {{.slides = 10, .claimed = 3, .holders = 1}, {.stage = Stage::Waiting}},
     .holds = 0,
     .kind = Kind::Render,
     .deck = 0,
     .slot = 3},
    {.what = "the slide asked for ahead comes first",
     .decks = {{.slides = 10, .claimed = 6, .holders = 1}},
     .holds = 0,
     .ahead = 5,
     .kind = Kind::Render,
     .deck = 0,
     .slot = 5},
    {.what = "a free helper opens the first deck nobody opened",
     .decks = {{.slides = 10, .claimed = 2, .holders = 1},
               {.stage = Stage::Opening, .holders = 1},
               {.stage = Stage::Waiting},
               {.stage = Stage::Waiting}},
     .kind = Kind::Open,
     .deck = 2},
    // A run's conversion takes its decks in order, but its helpers, once ahead of it, open
    // the largest of its unopened decks first, so that no long deck is left for the end.
    {.what = "the conversion is at an unopened deck: it is opened first, however small",
     .decks = {{.stage = Stage::Waiting, .run = 1, .fileBytes = 10},
               {.stage = Stage::Waiting, .run = 1, .fileBytes = 5000}},
     .kind = Kind::Open,
     .deck = 0},
    {.what = "ahead of the conversion: the largest unopened deck of the run",
     .decks = {{.slides = 10, .claimed = 2, .holders = 1, .run = 1},
               {.stage = Stage::Waiting, .run = 1, .fileBytes = 10},
               {.stage = Stage::Waiting, .run = 1, .fileBytes = 5000},
               {.stage = Stage::Waiting, .run = 1, .fileBytes = 200}},
     .kind = Kind::Open,
     .deck = 2},
    {.what = "of decks of one size, the first",
     .decks = {{.slides = 10, .claimed = 2, .holders = 1, .run = 1},
               {.stage = Stage::Waiting, .run = 1, .fileBytes = 300},
               {.stage = Stage::Waiting, .run = 1, .fileBytes = 300}},
     .kind = Kind::Open,
     .deck = 1},
    {.what = "a larger deck of a later run never goes first",
     .decks = {{.slides = 10, .claimed = 2, .holders = 1, .run = 1},
               {.stage = Stage::Waiting, .run = 1, .fileBytes = 10},
               {.stage = Stage::Waiting, .run = 2, .fileBytes = 90000},
               {.stage = Stage::Waiting, .run = 1, .fileBytes = 200}},
     .kind = Kind::Open,
     .deck = 3},
    {.what = "another run's conversion waits at its first deck: that deck goes first",
     .decks = {{.slides = 10, .claimed = 2, .holders = 1, .run = 1},
               {.stage = Stage::Waiting, .run = 2, .fileBytes = 10},
               {.stage = Stage::Waiting, .run = 1, .fileBytes = 5000}},
     .kind = Kind::Open,
     .deck = 1},
    {.what = "decks of no run said are opened in order",
     .decks = {{.slides = 10, .claimed = 2, .holders = 1},
               {.stage = Stage::Waiting, .fileBytes = 10},
               {.stage = Stage::Waiting, .fileBytes = 5000}},
     .kind = Kind::Open,
     .deck = 1},
    // A large deck is opened by a helper with nothing else to do while its first helper
    // still opens it.
    {.what = "nothing else to do: a large deck being opened is opened beside it",
     .decks = {{.stage = Stage::Opening, .holders = 1, .fileBytes = kEarlyJoinBytes}},
     .kind = Kind::Join,
     .deck = 0},
    {.what = "a small deck being opened is left to its helper",
     .decks = {{.stage = Stage::Opening, .holders = 1, .fileBytes = kEarlyJoinBytes - 1}},
     .kind = Kind::Wait},
    {.what = "not before its file is read, so that both helpers read the same",
     .decks =
         {{.stage = Stage::Opening, .holders = 1, .fileBytes = kEarlyJoinBytes, .read = false}},
     .kind = Kind::Wait},
    {.what = "a deck two helpers open already",
     .decks = {{.stage = Stage::Opening, .holders = 2, .fileBytes = kEarlyJoinBytes}},
     .kind = Kind::Wait},
    {.what = "not beside other work: a deck open with its slides all taken",
     .decks = {{.slides = 10, .claimed = 10, .holders = 1},
               {.stage = Stage::Opening, .holders = 1, .fileBytes = kEarlyJoinBytes}},
     .kind = Kind::Wait},
    {.what = "a deck waiting unopened comes before opening a large one twice",
     .decks = {{.stage = Stage::Opening, .holders = 1, .fileBytes = kEarlyJoinBytes},
               {.stage = Stage::Waiting}},
     .kind = Kind::Open,
     .deck = 1},
    {.what = "opened beside a helper still opening it, a helper waits for its slides",
     .decks = {{.stage = Stage::Opening, .holders = 2, .fileBytes = kEarlyJoinBytes}},
     .holds = 0,
     .kind = Kind::Wait},
    {.what = "done with its deck, a helper opens the next",
     .decks = {{.slides = 10, .claimed = 10, .holders = 1}, {.stage = Stage::Waiting}},
     .holds = 0,
     .kind = Kind::Open,
     .deck = 1},
    {.what = "nothing unopened: it shares a deck whose slides left outweigh an opening",
     .decks = {{.slides = 100, .claimed = 10, .holders = 1, .openSeconds = 1, .slideSeconds = 0.5}},
     .kind = Kind::Join,
     .deck = 0},
    {.what = "a deck nearly done is not worth opening again",
     .decks = {{.slides = 10, .claimed = 8, .holders = 1, .openSeconds = 5, .slideSeconds = 0.1}},
     .kind = Kind::Wait},
    {.what = "a deck a second helper could not open is not tried again",
     .decks = {{.slides = 100,
                .claimed = 10,
                .holders = 1,
                .openSeconds = 1,
                .slideSeconds = 0.5,
                .joinRefused = true}},
     .kind = Kind::Wait},
    // Whole decks while decks wait unopened; a helper shares one only when it would
    // otherwise wait, and only when that saves at least the time opening it again costs.
    {.what = "decks wait unopened: a helper opens one rather than share",
     .decks = {{.slides = 100, .claimed = 10, .holders = 1, .openSeconds = 1, .slideSeconds = 0.5},
               {.stage = Stage::Waiting}},
     .kind = Kind::Open,
     .deck = 1},
    {.what = "of a shared deck's helpers, one leaves it for a deck that came since",
     .decks = {{.slides = 100, .claimed = 10, .holders = 2, .openSeconds = 1, .slideSeconds = 0.5},
               {.stage = Stage::Waiting}},
     .holds = 0,
     .kind = Kind::Open,
     .deck = 1},
    {.what = "a run of one deck: the second helper shares it",
     .decks = {{.slides = 1000, .claimed = 2, .holders = 1, .openSeconds = 3, .slideSeconds = 0.2}},
     .kind = Kind::Join,
     .deck = 0},
    {.what = "sharing would save less than opening again costs",
     .decks = {{.slides = 20, .claimed = 10, .holders = 1, .openSeconds = 2, .slideSeconds = 0.5}},
     .kind = Kind::Wait},
    {.what = "shared by two, a deck needs more left for a third",
     .decks = {{.slides = 40, .claimed = 10, .holders = 2, .openSeconds = 2, .slideSeconds = 0.5}},
     .kind = Kind::Wait},
    {.what = "the same deck held by one is worth a second",
     .decks = {{.slides = 40, .claimed = 10, .holders = 1, .openSeconds = 2, .slideSeconds = 0.5}},
     .kind = Kind::Join,
     .deck = 0},
    {.what = "of two decks, the one whose slides left take longer is shared",
     .decks = {{.slides = 40, .claimed = 10, .holders = 1, .openSeconds = 1, .slideSeconds = 0.5},
               {.slides = 100, .claimed = 10, .holders = 1, .openSeconds = 1, .slideSeconds = 0.5}},
     .kind = Kind::Join,
     .deck = 1},
    {.what = "before any slide is timed, the one with more slides left",
     .decks = {{.slides = 300, .holders = 1, .openSeconds = 1},
               {.slides = 100, .holders = 1, .openSeconds = 1}},
     .kind = Kind::Join,
     .deck = 0},
    {.what = "fewer slides left that take longer outweigh more untimed ones",
     .decks = {{.slides = 100, .holders = 1, .openSeconds = 1},
               {.slides = 50, .claimed = 10, .holders = 1, .openSeconds = 1, .slideSeconds = 1}},
     .kind = Kind::Join,
     .deck = 1},
    {.what = "a deck nobody renders any more comes first",
     .decks = {{.slides = 100, .claimed = 10, .holders = 1, .openSeconds = 1, .slideSeconds = 0.5},
               {.slides = 10, .claimed = 8, .holders = 0, .openSeconds = 5, .slideSeconds = 0.1}},
     .kind = Kind::Join,
     .deck = 1},
    {.what = "memory full: the deck the conversion waits for is shared only when worth it",
     .decks = {{.slides = 20, .claimed = 10, .holders = 1, .openSeconds = 2, .slideSeconds = 0.5},
               {.slides = 10, .claimed = 3, .holders = 1}},
     .holds = 1,
     .held = kBudget,
     .kind = Kind::Wait},
    {.what = "a deck left by its helper with slides to render is taken over",
     .decks = {{.slides = 10, .claimed = 8, .holders = 0, .openSeconds = 5, .slideSeconds = 0.1}},
     .kind = Kind::Join,
     .deck = 0},
    {.what = "memory full: the deck the conversion waits for is opened",
     .decks = {{.stage = Stage::Waiting}, {.slides = 10, .claimed = 3, .holders = 1}},
     .holds = 1,
     .held = kBudget,
     .kind = Kind::Open,
     .deck = 0},
    {.what = "memory full ahead of the conversion: its helper waits",
     .decks = {{.slides = 10, .claimed = 3, .holders = 1}},
     .holds = 0,
     .held = kBudget,
     .kind = Kind::Wait},
    {.what = "nothing to do with decks about: a helper is started to be warm",
     .decks = {{.stage = Stage::Opening, .holders = 1}},
     .hasApp = false,
     .kind = Kind::Warm},
    {.what = "a warm-up asked for before any deck",
     .hasApp = false,
     .warmWanted = 1,
     .kind = Kind::Warm},
    {.what = "after a failed start, no other start to be warm",
     .decks = {{.stage = Stage::Opening, .holders = 1}},
     .hasApp = false,
     .warmingFailed = true,
     .kind = Kind::Wait},
    {.what = "a stopping scheduler hands out nothing",
     .decks = {{.stage = Stage::Waiting}},
     .stopping = true,
     .kind = Kind::Wait},
};

// All cases run in one test; SCOPED_TRACE names the failing one.
TEST(RenderChoice, NextAssignmentOfAHelper) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        std::deque<std::shared_ptr<RenderJob>> jobs;
        for (const Deck& deck : c.decks) {
            jobs.push_back(jobOf(deck));
        }
        // Every case uses the same budget.
        const RenderState state{jobs, c.held, kBudget, c.warmWanted, c.stopping};
        HelperState helper;
        // holds gives an index into jobs, so the helper holds the same shared_ptr the state holds.
        helper.job = c.holds >= 0 ? jobs[static_cast<std::size_t>(c.holds)] : nullptr;
        helper.ahead = c.ahead;
        helper.hasApp = c.hasApp;
        helper.warmingFailed = c.warmingFailed;

        // chooseNext is only called, never acted on, so no application starts.
        const Assignment next = chooseNext(state, helper);
        EXPECT_EQ(static_cast<int>(next.kind), static_cast<int>(c.kind));
        // The result's deck is found by pointer identity in the list; a null job counts as -1.
        const auto index = std::find(jobs.begin(), jobs.end(), next.job) - jobs.begin();
        EXPECT_EQ(next.job ? static_cast<int>(index) : -1, c.deck);
        // Only Render assignments carry a meaningful slot.
        if (c.kind == Kind::Render) {
            EXPECT_EQ(next.slot, c.slot);
        }
    }
}

}  // namespace
}  // namespace dw
