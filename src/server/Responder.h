#pragma once

#include <QString>

#include "server/http/Answer.h"

struct MHD_Connection;

namespace dw::server {

class Metrics;
class RequestLog;
struct Request;

// Sends a request's answer, with its request id, and records it: in the metrics by route and
// status as it is sent, and in the log (one line) and a conversion's time in the metrics once
// the request has ended.
class Responder {
  public:
    Responder(Metrics& metrics, RequestLog& log) : metrics_(metrics), log_(log) {}

    // Queues the answer on the connection (on the library's thread); the library's result.
    int send(MHD_Connection* connection, Request& request, Answer answer);
    // The request has ended: answered, cut off by the watchdog (its cause), or gone (499).
    void ended(Request& request);

  private:
    Metrics& metrics_;
    RequestLog& log_;
};

// One line on standard error: "dapplewick-server: TEXT".
void logLine(const QString& text);

}  // namespace dw::server
