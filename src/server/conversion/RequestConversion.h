#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include <QString>

#include "job/ConversionJob.h"
#include "job/PictureOptions.h"
#include "report/FailureKind.h"
#include "server/upload/FormUpload.h"

namespace dw {
class RenderScheduler;
}

namespace dw::server {

// Why a request's conversion was ended before it was done.
enum class StopReason { None, TimedOut, ClientGone, TooManySlides, ShuttingDown, Cancelled };

// One picture of an answer: its name as the command line would give it, and its file.
struct AnswerPicture {
    QString name;
    QString path;
};

// What became of one uploaded presentation.
struct DeckOutcome {
    QString name;  // the sanitised upload name
    FileResult result;
    std::vector<AnswerPicture> pictures;
    // For a failed file: its first cause, in the client's words (the upload's name, never a
    // path of the service's).
    std::optional<FailureKind> cause;
    QString message;
};

// The conversion of one request's presentations on the service's shared helpers: a conversion
// job of its own, whose pictures go into the request's folder under names of the service's
// own ("upload-2_Slide3.jpg"), shown under the names the job makes of the upload names as the
// command line would ("talk_Slide3.jpg"; "talk (2)_Slide3.jpg" for a second talk.pptx).
// A presentation whose helper was lost under it (killed, crashed, found stopped) is converted
// once more, whole, in a job of its own: bad luck of the service's costs the client nothing.
// Stopped from any thread; done is called on a job's thread when all has finished; progress
// (slides done of the slides counted so far) as slides are written.
class RequestConversion {
  public:
    RequestConversion(std::vector<UploadedDeck> decks, const PictureOptions& options,
                      QString outFolder, int maxSlides, RenderScheduler& scheduler,
                      std::function<void()> done);
    ~RequestConversion();

    void start();
    // Any thread; the first reason is kept.
    void stop(StopReason reason);
    StopReason stopReason() const { return reason_.load(); }
    // Its first presentation has been opened (it no longer waits for a helper).
    bool started() const { return started_.load(); }
    // Slides written so far, and slides counted in the presentations opened so far.
    int slidesDone() const;
    int slidesCounted() const { return slidesCounted_.load(); }

    // After done: one outcome per uploaded presentation, in order.
    std::vector<DeckOutcome> outcomes() const;
    int slidesRendered() const;

  private:
    // A job over every deck that converts those in decks (the others only named, so that
    // every deck keeps the names one job gives it), its pictures into folder.
    std::unique_ptr<ConversionJob> makeJob(const std::vector<std::size_t>& decks,
                                           const QString& folder);
    void firstJobFinished();
    void slideWritten(std::size_t deck, int done);
    std::vector<std::size_t> lostDecks() const;
    // The result of deck i: the retry's where it was converted again.
    FileResult resultOf(std::size_t i) const;

    std::vector<UploadedDeck> decks_;
    PictureOptions options_;
    QString outFolder_;
    int maxSlides_;
    RenderScheduler& scheduler_;
    std::atomic<StopReason> reason_{StopReason::None};
    std::atomic<bool> started_{false};
    std::atomic<int> slidesCounted_{0};
    std::function<void()> done_;
    mutable std::mutex progressMutex_;
    std::vector<int> doneByDeck_;
    std::vector<std::size_t> retried_;  // decks converted again
    std::mutex jobsMutex_;              // the retry is made while a stop may come
    // Last, so that they go first: their threads have ended before the rest is destroyed.
    std::unique_ptr<ConversionJob> job_;
    std::unique_ptr<ConversionJob> retry_;
};

}  // namespace dw::server
