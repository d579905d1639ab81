#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include <QString>

#include "job/ConversionJob.h"
#include "job/PictureOptions.h"
#include "server/FormUpload.h"

namespace dw {
class RenderScheduler;
}

namespace dw::server {

// Why a request's conversion was ended before it was done.
enum class StopReason { None, TimedOut, ClientGone, TooManySlides, ShuttingDown };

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
// own ("upload-2_Slide3.jpg") and are named for the answer as the command line names them
// from the upload names ("talk_Slide3.jpg"; "talk (2)_Slide3.jpg" for a second talk.pptx).
// Stopped from any thread; done is called on the job's thread when it has finished.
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

    // After done: one outcome per uploaded presentation, in order.
    std::vector<DeckOutcome> outcomes() const;
    int slidesRendered() const;

  private:
    std::vector<UploadedDeck> decks_;
    QString outFolder_;
    int maxSlides_;
    std::atomic<StopReason> reason_{StopReason::None};
    std::atomic<bool> started_{false};
    std::atomic<int> slidesCounted_{0};
    std::function<void()> done_;
    // Last, so that it goes first: its thread has ended before the rest is destroyed.
    std::unique_ptr<ConversionJob> job_;
};

}  // namespace dw::server
