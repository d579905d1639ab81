#pragma once

#include <QString>

#include "server/http/Answer.h"

struct MHD_Connection;

namespace dw::server {

class Metrics;
struct Request;

// Sends a request's answer and records it: in the metrics by route and status, and for a
// conversion one line on standard error (its status, error code and time, never a name).
class Responder {
  public:
    explicit Responder(Metrics& metrics) : metrics_(metrics) {}

    // Queues the answer on the connection (on the library's thread); the library's result.
    int send(MHD_Connection* connection, Request& request, Answer answer);
    void record(Request& request, int status, const QString& code);

  private:
    Metrics& metrics_;
};

// One line on standard error: "dapplewick-server: TEXT".
void logLine(const QString& text);

}  // namespace dw::server
