#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include <QString>

#include "job/PictureOptions.h"
#include "server/conversion/RequestConversion.h"
#include "server/http/Answer.h"
#include "server/http/HttpError.h"
#include "server/http/Routes.h"
#include "server/upload/UploadIntake.h"

struct MHD_Connection;

namespace dw::server {

// One HTTP request from its headers to its end, as the service keeps it (the library holds a
// pointer to it between its calls).
struct Request {
    using Clock = std::chrono::steady_clock;

    Route route = Route::Other;
    QString path;
    QString method;
    Clock::time_point started = Clock::now();
    Clock::time_point deadline;
    bool counted = false;    // against the queue
    bool suspended = false;  // for its conversion, and not yet back (the queue's lock)
    MHD_Connection* connection = nullptr;
    int fd = -1;
    QString id;          // X-Request-Id: the client's, or one made for it
    QString client;      // its address
    QString corsOrigin;  // its page's origin, when an allowed one

    // What the log tells of it.
    int status = 0;  // answered with; 0: not answered
    QString code;
    qint64 bytesIn = 0;
    qint64 bytesOut = 0;
    int slides = 0;
    std::optional<HttpError> cut;  // why the watchdog cut its upload off

    // A conversion: its form as it arrives, then its conversion.
    bool wantsJson = false;
    std::unique_ptr<UploadIntake> upload;
    PictureOptions options;
    std::unique_ptr<RequestConversion> conversion;
    std::optional<Answer> answer;  // made ready, sent once the library asks again
};

}  // namespace dw::server
