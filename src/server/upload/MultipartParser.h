#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace dw::server {

// One part of a multipart/form-data body, as its headers describe it.
struct FormPart {
    std::string name;      // the form field
    std::string filename;  // as the client sent it (filename*= preferred); for display only
    bool hasFilename = false;
    std::string contentType;
};

// What a multipart body's parts are handed to. Returning false from any of them stops the
// parsing (the receiver keeps its own reason).
class FormReceiver {
  public:
    virtual ~FormReceiver() = default;
    virtual bool partBegins(const FormPart& part) = 0;
    virtual bool partData(std::string_view bytes) = 0;
    virtual bool partEnds() = 0;
};

// Reads a multipart/form-data body (RFC 7578, RFC 2046) as it arrives, in pieces of any size,
// and hands each part's bytes on as they come: nothing is held but the few bytes that may be
// the start of a delimiter, and one part's headers (at most kMaxHeaderBytes).
class MultipartParser {
  public:
    static constexpr std::size_t kMaxHeaderBytes = 8 * 1024;
    static constexpr int kMaxParts = 256;

    // The boundary of a Content-Type header's value ("multipart/form-data; boundary=..."),
    // or nothing when it is not multipart/form-data or names no usable boundary.
    static std::optional<std::string> boundaryOf(std::string_view contentType);

    MultipartParser(std::string boundary, FormReceiver& receiver);

    // The next piece of the body. False once the body is malformed or the receiver stopped.
    bool feed(std::string_view bytes);
    // The body has ended: false unless its closing delimiter came.
    bool finish();

    // Why the body is malformed (empty when the receiver stopped it, or all is well).
    const std::string& error() const { return error_; }
    bool stoppedByReceiver() const { return stoppedByReceiver_; }

  private:
    enum class State { Preamble, AfterDelimiter, Headers, Body, Epilogue, Failed };

    // One step of the state machine: true when another may follow at once.
    bool step();
    bool skipPreamble();
    bool endDelimiterLine();
    bool readPartHeaders();
    bool passPartBody();
    bool fail(std::string why);
    bool refused();
    bool parseHeaders(std::string_view block, FormPart& part);
    std::size_t findDelimiter() const;

    std::string delimiter_;  // CR LF "--" boundary
    FormReceiver& receiver_;
    State state_ = State::Preamble;
    std::string buffer_;
    int parts_ = 0;
    std::string error_;
    bool stoppedByReceiver_ = false;
    std::function<std::size_t(std::string_view)> search_;
};

}  // namespace dw::server
