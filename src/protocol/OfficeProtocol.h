#pragma once

// The protocol between the presentation client and its helper process
// (dapplewick-office, dapplewick-office-synthetic). Plain C++ so that the helpers need no Qt.
//
// Both directions use the same framing. A message is one header line of printable ASCII,
// at most kMaxHeaderBytes long including its "\n", followed by a payload when the verb
// carries one. The header is the verb (capital letters) and its decimal arguments, separated
// by single spaces; for a verb with a payload, the last argument is the payload's length in
// bytes. Numbers are plain decimal, no sign, no leading zeros, at most 2^31 - 1.
//
// Client to helper:
//   OPEN <n>\n<n bytes: UTF-8 full path>  open a presentation (a document still open is closed);
//                                          on a Unix socket its first byte may carry the file,
//                                          opened for reading, as a descriptor (SCM_RIGHTS):
//                                          a jailed helper reads the presentation from it
//   COUNT\n                                number of slides of the open presentation
//   SIZE <slide>\n                         slide size in pixels (96 dots per inch), 1-based
//   RENDER <slide>\n                       pixels of a slide at that size, 1-based
//   RENDERAT <slide> <width> <height>\n    pixels of a slide at a size of the client's: with
//                                          both, exactly that size; with one (the other 0),
//                                          the other follows the slide's proportions
//   HIDDEN\n                               which slides are hidden in a slide show
//   FONTS\n                                how the open presentation's text was drawn so far
//   FONTPROBE <n>\n<n bytes>               how text in these families (FontUseList.h) would be
//                                          drawn, with no presentation open
//   CLOSE\n                                close the presentation without saving
//   QUIT\n                                 end the helper (closing what is open)
//
// Helper to client (exactly one reply per request, READY once at start):
//   READY <n>\n<n bytes: UTF-8 name>       the helper can serve; the name is the application's,
//                                          then one "key: value" line a fact about the helper
//                                          (for example "render: fast", or its protections:
//                                          "filesystem: landlock ABI 7"), each after a "\n"
//   DONE\n                                 OPEN, CLOSE, QUIT succeeded
//   SLIDES <count>\n                       reply to COUNT
//   EXTENT <width> <height>\n              reply to SIZE
//   HIDDENSLIDES <n>\n<n bytes>            reply to HIDDEN: the numbers of the hidden slides in
//                                          ascending order, separated by single spaces
//   IMAGE <width> <height> <format> <n>\n<n bytes>
//                                          reply to RENDER(AT); format 1: 8-bit B,G,R,A a pixel,
//                                          rows top down, no padding (n = width*height*4);
//                                          format 2: a PNG file of that size; format 3: 8-bit
//                                          B,G,R a pixel, rows top down, each padded to a
//                                          multiple of 4 bytes with bytes that mean nothing
//                                          (n = height * bgrRowBytes(width))
//   FONTUSE <left out> <n>\n<n bytes>      reply to FONTS and FONTPROBE: each requested font
//                                          family and the families that drew it
//                                          (FontUseList.h); left out: mappings that did not fit
//   FAILED <kind> <d> <n>\n<n bytes>      the request failed: the first n - d bytes are the
//                                          description for the user (UTF-8), the last d what a
//                                          library said about it (for logs); kind is the
//                                          failure's FailureKind (report/FailureKind.h). The
//                                          older "FAILED <n>" (kind 0, no detail) is read too.
//
// FONTS and FONTPROBE are sent only to a helper whose READY says "fonts: tracked": an older
// helper takes a verb it does not know for a broken stream and ends.
//
// Raw pixels are what the helpers send when they render in memory (no encoding cost on either
// side): LibreOffice's helper sends the rows of the bitmap LibreOffice drew as they are
// (format 3, which the JPEG encoder reads as they come), or the PNG its file export writes
// when it renders that way.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "report/FailureKind.h"

namespace dw::office {

inline constexpr std::size_t kMaxHeaderBytes = 200;
inline constexpr std::size_t kMaxTextPayload = 64 * 1024;
inline constexpr std::size_t kDefaultMaxPayload = 256u * 1024u * 1024u;
inline constexpr std::int64_t kMaxImageSide = 32767;
// The most pixels a picture may have: its raw pixels must fit one payload.
inline constexpr std::int64_t kMaxImagePixels = kDefaultMaxPayload / 4;

enum class ImageFormat : std::int64_t { Bgra = 1, Png = 2, BgrRows = 3 };

// The bytes of one row of format 3 (B, G, R a pixel, padded to a multiple of 4).
inline std::int64_t bgrRowBytes(std::int64_t width) {
    return (width * 3 + 3) / 4 * 4;
}

struct Message {
    std::string verb;
    std::vector<std::int64_t> numbers;  // the arguments, without the payload length
    std::string payload;
    // A large payload the decoder received in place (MessageDecoder::payloadSpace), in memory
    // of its own that the receiver may keep; then payload is empty.
    std::shared_ptr<char[]> bulk = nullptr;
    std::size_t bulkSize = 0;

    // The payload's bytes, wherever they are.
    std::string_view bytes() const {
        return bulk ? std::string_view(bulk.get(), bulkSize) : std::string_view(payload);
    }
    bool operator==(const Message&) const = default;
};

// Encoding. Each returns the bytes of one message.
std::string encodeMessage(const Message& message);
std::string encodeSimple(std::string_view verb, std::vector<std::int64_t> numbers = {});
std::string encodeWithText(std::string_view verb, std::string_view text);
std::string encodeImageHeader(std::int64_t width, std::int64_t height, ImageFormat format,
                              std::size_t payloadBytes);

// Decoding one message from the front of a buffer. A pure function: no state, no allocation
// beyond the result.
struct DecodeResult {
    enum class Status { NeedMore, Complete, malformed };
    Status status = Status::NeedMore;
    Message message;           // when Complete
    std::size_t consumed = 0;  // bytes of the buffer the message used, when Complete
    std::string error;         // why, when Malformed
};
DecodeResult decodeOne(std::string_view buffer, std::size_t maxPayload = kDefaultMaxPayload);

// FAILED: what the request came to.
struct FailureReply {
    FailureKind kind = FailureKind::Other;
    std::string description;  // for the user
    std::string detail;       // a library's own words, for logs; often empty

    bool operator==(const FailureReply&) const = default;
};
std::string encodeFailure(const FailureReply& failure);
// The reply of a FAILED message (of either form).
FailureReply decodeFailure(const Message& message);

// HIDDENSLIDES' payload: slide numbers (1 to 2^31 - 1), ascending, single spaces between
// them. Decoding gives nothing for any other text.
std::string encodeSlideList(const std::vector<std::int64_t>& slides);
std::optional<std::vector<std::int64_t>> decodeSlideList(std::string_view text);

// RENDERAT with one side given (and across > 0): the other side, following the slide's
// proportions along : across, to the nearest pixel and at least 1. The helper renders by it
// and the client foresees picture sizes by it.
inline std::int64_t proportionalSide(std::int64_t given, std::int64_t along, std::int64_t across) {
    return std::max<std::int64_t>((2 * given * along / across + 1) / 2, 1);
}

// READY's payload: the application's name on the first line, then one "key: value" fact a
// line. Decoding takes the first line as the name whatever follows, and skips lines that are
// not "key: value".
struct HelperIntroduction {
    using Facts = std::vector<std::pair<std::string, std::string>>;
    std::string name;
    Facts facts;

    bool operator==(const HelperIntroduction&) const = default;
};
std::string encodeIntroduction(const HelperIntroduction& introduction);
HelperIntroduction decodeIntroduction(std::string_view payload);

// A stream decoder: feed the bytes as they come, take whole messages out. Once the stream is
// malformed it stays so (there is no way to find the next message again).
//
// A picture's payload can be received in place instead of fed: once a whole IMAGE header
// is in, payloadSpace() gives the memory its bytes still go to (allocated once at the full
// size and never filled with anything else); receive into it and say how much came with
// payloadFilled(). The message then carries it as its bulk.
class MessageDecoder {
  public:
    explicit MessageDecoder(std::size_t maxPayload = kDefaultMaxPayload);

    void feed(std::string_view bytes);
    // The next whole message, if one is there.
    std::optional<Message> next();
    bool malformed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }
    // Bytes received but not yet taken as a message.
    std::size_t pending() const { return buffer_.size() - start_ + inPlaceFilled_; }

    // Where the picture whose header is in goes on; empty when there is none to receive.
    std::span<char> payloadSpace();
    void payloadFilled(std::size_t bytes);

  private:
    std::size_t maxPayload_;
    std::string buffer_;
    std::size_t start_ = 0;
    std::string error_;
    // The message whose payload is received in place, while it is.
    std::optional<Message> inPlace_;
    std::size_t inPlaceFilled_ = 0;
};

}  // namespace dw::office
