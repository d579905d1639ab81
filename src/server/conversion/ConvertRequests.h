#pragma once

#include <cstddef>
#include <optional>

#include <QString>

#include "server/ServerOptions.h"
#include "server/http/Answer.h"
#include "server/http/HttpError.h"

struct MHD_Connection;

namespace dw {
class RenderScheduler;
}

namespace dw::server {

class ConversionQueue;
class CallbackHosts;
class JobRunner;
class ResultStore;
class Metrics;
class Responder;
class UploadPool;
struct Request;
struct UploadHeaders;

// POST /v1/convert and /v1/jobs from their headers to their answers: the checks the headers
// earn, the form taken in as it arrives, then for a conversion its run on the shared helpers
// (the connection suspended meanwhile) and the answer it earns, for a job its start (202).
// On the library's thread, but for the conversion's end.
class ConvertRequests {
  public:
    struct Parts {
        const ServerOptions& options;
        ConversionQueue& queue;
        UploadPool& uploads;
        Responder& responder;
        Metrics& metrics;
        ResultStore& store;
        RenderScheduler& scheduler;
        JobRunner& jobs;
        const CallbackHosts& callbacks;
        QString folder;  // where each request's folder is made
    };
    explicit ConvertRequests(Parts parts) : parts_(std::move(parts)) {}

    // The request's headers are in; refused: the answer it has earned already (401, 405).
    // Its body, read or dropped, is held to the upload pool's pace.
    int begin(MHD_Connection* connection, Request& request, std::optional<Answer> refused);
    // The next piece of its body (*size bytes), or with none: its body is in, or its answer
    // is ready.
    int proceed(MHD_Connection* connection, Request& request, const char* data, size_t* size);

  private:
    // Answers no: at once, or once its body is read and dropped (UploadHeaders.h).
    int refuse(MHD_Connection* connection, Request& request, Answer answer);
    qint64 maxFormBytes() const;
    std::optional<HttpError> refusalAtHeaders(const UploadHeaders& headers);
    int takeBody(Request& request, const char* data, size_t* size);
    int bodyComplete(MHD_Connection* connection, Request& request);
    void startConversion(MHD_Connection* connection, Request& request);
    int startJob(MHD_Connection* connection, Request& request);
    void conversionDone(Request& request);

    Parts parts_;
};

}  // namespace dw::server
