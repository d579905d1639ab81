/*
 * Turns protocol messages into bytes and back. A table of verb shapes says how many decimal
 * arguments each verb takes and whether a payload follows, and both encodeMessage and decodeHeader
 * consult it. decodeHeader checks one header line against that table and the size limits,
 * decodeOne adds the payload once the buffer holds it, and MessageDecoder runs decodeOne over a
 * growing buffer. MessageDecoder can also steer a large IMAGE payload into memory of its own. The
 * FAILED, HIDDENSLIDES and READY helpers convert between structured values and payload text.
 */
#include "protocol/OfficeProtocol.h"

#include <array>

namespace dw::office {
namespace {

enum class Payload { None, Text, Image };

struct VerbShape {
    std::string_view verb;
    std::size_t numbers;  // arguments before the payload length
    Payload payload;
    // decodeHeader accepts either count, and only FAILED sets it lower, so both "FAILED 20" and
    // "FAILED 3 5 20" parse.
    std::size_t fewestNumbers = numbers;  // a shorter, older form of it
};

// Verbs are matched exactly and case-sensitively. A verb missing from the table is malformed when
// decoded, but encodeMessage still writes it.
constexpr std::array<VerbShape, 19> kVerbs{{
    {"OPEN", 0, Payload::Text},
    {"COUNT", 0, Payload::None},
    {"SIZE", 1, Payload::None},
    {"RENDER", 1, Payload::None},
    {"RENDERAT", 3, Payload::None},
    {"HIDDEN", 0, Payload::None},
    {"CLOSE", 0, Payload::None},
    {"QUIT", 0, Payload::None},
    {"READY", 0, Payload::Text},
    {"DONE", 0, Payload::None},
    {"SLIDES", 1, Payload::None},
    {"EXTENT", 2, Payload::None},
    {"HIDDENSLIDES", 0, Payload::Text},
    {"IMAGE", 3, Payload::Image},
    {"FAILED", 2, Payload::Text, 0},
    // A picture larger than can be handed over, at the size asked: the same for the slides
    // after it, so the client need not ask for them.
    {"TOOLARGE", 0, Payload::Text},
    // How the open deck's text was drawn (FontUseList.h), and how families would be.
    {"FONTS", 0, Payload::None},
    {"FONTPROBE", 0, Payload::Text},
    {"FONTUSE", 1, Payload::Text},
}};

const VerbShape* findVerb(std::string_view verb) {
    for (const auto& shape : kVerbs) {
        if (shape.verb == verb)
            return &shape;
    }
    return nullptr;
}

constexpr std::int64_t kMaxNumber = 2147483647;

// Plain decimal: digits only, no leading zero unless the number is 0, at most 2^31 - 1.
std::optional<std::int64_t> parseNumber(std::string_view text) {
    // Ten digits is the most a value up to 2^31 - 1 needs, and it keeps the accumulated value
    // below 10^10, far from overflowing int64_t. The check after the loop enforces the real limit.
    if (text.empty() || text.size() > 10)
        return std::nullopt;
    // "0" is accepted and "07" is not, so each value has exactly one spelling.
    if (text.size() > 1 && text.front() == '0')
        return std::nullopt;
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > kMaxNumber)
        return std::nullopt;
    return value;
}

// MessageDecoder::malformed() tests error_ for non-emptiness, so every caller passes a non-empty
// reason.
DecodeResult malformed(std::string error) {
    DecodeResult result;
    result.status = DecodeResult::Status::malformed;
    result.error = std::move(error);
    return result;
}

}  // namespace

std::string encodeMessage(const Message& message) {
    std::string out = message.verb;
    for (std::int64_t n : message.numbers) {
        out += ' ';
        out += std::to_string(n);
    }
    const VerbShape* shape = findVerb(message.verb);
    // A known verb with a payload always gets a length field, even "0", because decodeHeader
    // counts that field for it. For an unknown verb only a non-empty payload adds one.
    const bool withPayload = shape ? shape->payload != Payload::None : !message.payload.empty();
    if (withPayload) {
        out += ' ';
        out += std::to_string(message.payload.size());
    }
    out += '\n';
    if (withPayload)
        out += message.payload;
    return out;
}

std::string encodeSimple(std::string_view verb, std::vector<std::int64_t> numbers) {
    return encodeMessage(Message{std::string(verb), std::move(numbers), {}});
}

std::string encodeWithText(std::string_view verb, std::string_view text) {
    return encodeMessage(Message{std::string(verb), {}, std::string(text)});
}

std::string encodeImageHeader(std::int64_t width, std::int64_t height, ImageFormat format,
                              std::size_t payloadBytes) {
    return "IMAGE " + std::to_string(width) + ' ' + std::to_string(height) + ' ' +
           std::to_string(static_cast<std::int64_t>(format)) + ' ' + std::to_string(payloadBytes) +
           '\n';
}

namespace {

// A whole header at the front of buffer: the message without its payload, in result.message,
// with the header's bytes in consumed and the payload's in payloadBytes; or why not.
struct HeaderResult {
    DecodeResult result;
    std::size_t payloadBytes = 0;
};

// This also rejects '\n' and tab, so it can only be applied to the bytes before the newline.
bool printable(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c <= 0x7e; });
}

// The header's fields, split on single spaces; none when a field is empty (double, leading
// or trailing spaces).
std::optional<std::vector<std::string_view>> headerFields(std::string_view header) {
    std::vector<std::string_view> fields;
    std::size_t from = 0;
    while (true) {
        // On the last field find returns npos, and substr clamps npos - from to the rest of the
        // header. For example, "SIZE  3" has an empty field between its spaces and gives nullopt.
        const std::size_t space = header.find(' ', from);
        const std::string_view field = header.substr(from, space - from);
        if (field.empty())
            return std::nullopt;
        fields.push_back(field);
        if (space == std::string_view::npos)
            return fields;
        from = space + 1;
    }
}

// What is wrong with a picture's size, format and payload length, if anything.
const char* imageProblem(const std::vector<std::int64_t>& numbers, std::size_t payloadBytes) {
    // Only IMAGE reaches here, and its shape guarantees three numbers.
    const std::int64_t width = numbers[0];
    const std::int64_t height = numbers[1];
    const std::int64_t format = numbers[2];
    // With each side at most 32767, width * height * 4 stays below about 4.3e9, well inside
    // int64_t.
    if (width < 1 || height < 1 || width > kMaxImageSide || height > kMaxImageSide)
        return "image size out of range";
    const auto bytes = static_cast<std::int64_t>(payloadBytes);
    // For example, a 2 by 3 picture in format 1 needs 24 bytes.
    if (format == static_cast<std::int64_t>(ImageFormat::Bgra))
        return bytes == width * height * 4 ? nullptr
                                           : "pixel payload does not match the image size";
    // For example, width 5 gives rows of (15 + 3) / 4 * 4 = 16 bytes, so height 2 needs 32.
    if (format == static_cast<std::int64_t>(ImageFormat::BgrRows))
        return bytes == bgrRowBytes(width) * height ? nullptr
                                                    : "pixel payload does not match the image size";
    return format == static_cast<std::int64_t>(ImageFormat::Png) ? nullptr : "unknown image format";
}

// What is wrong with a payload's length for its verb, if anything.
const char* payloadProblem(const VerbShape& shape, const Message& message, std::size_t payloadBytes,
                           std::size_t maxPayload) {
    // Text payloads are capped at 64 KiB whatever maxPayload is.
    if (shape.payload == Payload::Text && payloadBytes > kMaxTextPayload)
        return "text payload too large";
    if (payloadBytes > maxPayload)
        return "payload too large";
    if (shape.verb == "FAILED" && message.numbers.size() == 2 &&
        static_cast<std::size_t>(message.numbers[1]) > payloadBytes)
        return "failure detail longer than the payload";
    if (shape.payload == Payload::Image)
        return imageProblem(message.numbers, payloadBytes);
    return nullptr;
}

HeaderResult decodeHeader(std::string_view buffer, std::size_t maxPayload) {
    const std::size_t lineEnd = buffer.find('\n');
    const std::string_view header = buffer.substr(0, lineEnd);
    // This is checked before the newline is required, so a partial header that already reaches
    // kMaxHeaderBytes is malformed rather than waited on. The newline is not in header, so a
    // complete header holds at most 199 bytes plus "\n".
    if (header.size() >= kMaxHeaderBytes)
        return {malformed("header line too long")};
    if (!printable(header))
        return {malformed("header holds a control or non-ASCII byte")};
    // The header is not yet complete, and the default result is NeedMore.
    if (lineEnd == std::string_view::npos)
        return {};
    const auto fields = headerFields(header);
    if (!fields)
        return {malformed("empty field in header")};

    const VerbShape* shape = findVerb(fields->front());
    if (!shape)
        return {malformed("unknown verb")};
    const std::size_t payloadFields = shape->payload != Payload::None ? 1 : 0;
    // For example, FAILED accepts 1 + 2 + 1 = 4 or 1 + 0 + 1 = 2 fields, while SIZE needs exactly
    // 2.
    if (fields->size() != 1 + shape->numbers + payloadFields &&
        fields->size() != 1 + shape->fewestNumbers + payloadFields)
        return {malformed("wrong number of arguments")};
    const std::size_t numbers = fields->size() - 1 - payloadFields;

    DecodeResult result;
    result.message.verb = std::string(shape->verb);
    for (std::size_t i = 0; i < numbers; ++i) {
        const auto n = parseNumber((*fields)[1 + i]);
        if (!n)
            return {malformed("argument is not a plain decimal number")};
        result.message.numbers.push_back(*n);
    }
    std::size_t payloadBytes = 0;
    if (shape->payload != Payload::None) {
        const auto n = parseNumber(fields->back());
        if (!n)
            return {malformed("payload length is not a plain decimal number")};
        // parseNumber caps the value at 2^31 - 1, so the cast keeps every bit.
        payloadBytes = static_cast<std::size_t>(*n);
        if (const char* problem = payloadProblem(*shape, result.message, payloadBytes, maxPayload))
            return {malformed(problem)};
    }
    // This covers only the header and its newline; decodeOne adds the payload.
    result.consumed = lineEnd + 1;
    result.status = DecodeResult::Status::Complete;
    return {std::move(result), payloadBytes};
}

// Payloads at least this large are worth receiving in place.
constexpr std::size_t kInPlaceBytes = 64 * 1024;

}  // namespace

DecodeResult decodeOne(std::string_view buffer, std::size_t maxPayload) {
    HeaderResult header = decodeHeader(buffer, maxPayload);
    DecodeResult& result = header.result;
    if (result.status != DecodeResult::Status::Complete)
        return std::move(result);
    const std::size_t total = result.consumed + header.payloadBytes;
    // Nothing is consumed until the whole payload is buffered, so the caller retries with the same
    // front once more bytes arrive.
    if (buffer.size() < total)
        return {};
    result.message.payload = std::string(buffer.substr(result.consumed, header.payloadBytes));
    result.consumed = total;
    return std::move(result);
}

std::string encodeFailure(const FailureReply& failure) {
    // Within a text payload: the description first, then what is left of the detail.
    const std::string description = failure.description.substr(0, kMaxTextPayload);
    // description is at most kMaxTextPayload bytes, so this subtraction cannot wrap, and the
    // joined text never exceeds the text cap. For example, a 70000-byte description keeps 65536
    // bytes and no detail.
    const std::string detail = failure.detail.substr(0, kMaxTextPayload - description.size());
    return encodeMessage(
        Message{"FAILED",
                {static_cast<std::int64_t>(failure.kind), static_cast<std::int64_t>(detail.size())},
                description + detail});
}

FailureReply decodeFailure(const Message& message) {
    FailureReply failure;
    // bytes() reads the payload whether it is in the string or in bulk.
    std::string_view text = message.bytes();
    // Only the two-number form carries kind and detail. The older form keeps kind Other and takes
    // the whole text as the description.
    if (message.numbers.size() == 2) {
        failure.kind = failureKindFromNumber(message.numbers[0]);
        // The detail length is clamped to the text, so substr never starts before the text.
        const auto detail = std::min(static_cast<std::size_t>(message.numbers[1]), text.size());
        failure.detail = std::string(text.substr(text.size() - detail));
        text.remove_suffix(detail);
    }
    failure.description = std::string(text);
    return failure;
}

std::string encodeSlideList(const std::vector<std::int64_t>& slides) {
    std::string text;
    for (std::int64_t n : slides) {
        if (!text.empty())
            text += ' ';
        text += std::to_string(n);
    }
    return text;
}

std::optional<std::vector<std::int64_t>> decodeSlideList(std::string_view text) {
    std::vector<std::int64_t> slides;
    // Empty text means no hidden slides, whereas a lone space gives an empty field and fails.
    if (text.empty())
        return slides;
    std::size_t from = 0;
    while (true) {
        const std::size_t space = text.find(' ', from);
        const auto n = parseNumber(text.substr(from, space - from));
        // Zero, repeats and descending numbers are rejected; for example, "2 5 5" gives nullopt.
        if (!n || *n < 1 || (!slides.empty() && *n <= slides.back()))
            return std::nullopt;
        slides.push_back(*n);
        if (space == std::string_view::npos)
            return slides;
        from = space + 1;
    }
}

std::string encodeIntroduction(const HelperIntroduction& introduction) {
    std::string text = introduction.name;
    for (const auto& [key, value] : introduction.facts)
        text += '\n' + key + ": " + value;
    return text;
}

HelperIntroduction decodeIntroduction(std::string_view payload) {
    HelperIntroduction introduction;
    std::size_t lineEnd = payload.find('\n');
    // The first line is taken whole as the name, even if it holds ": ".
    introduction.name = std::string(payload.substr(0, lineEnd));
    while (lineEnd != std::string_view::npos) {
        const std::size_t from = lineEnd + 1;
        lineEnd = payload.find('\n', from);
        const std::string_view line = payload.substr(from, lineEnd - from);
        // The first ": " splits a line, so a value may itself contain ": ". A line with an empty
        // key is skipped.
        const std::size_t colon = line.find(": ");
        if (colon == std::string_view::npos || colon == 0)
            continue;
        introduction.facts.emplace_back(std::string(line.substr(0, colon)),
                                        std::string(line.substr(colon + 2)));
    }
    return introduction;
}

MessageDecoder::MessageDecoder(std::size_t maxPayload) : maxPayload_(maxPayload) {}

void MessageDecoder::feed(std::string_view bytes) {
    if (malformed())
        return;
    if (inPlace_) {
        // While a picture is received in place, fed bytes fill its memory first. Only the bytes
        // past its end, which begin the next message, go to buffer_.
        const std::size_t into = std::min(bytes.size(), inPlace_->bulkSize - inPlaceFilled_);
        std::copy_n(bytes.data(), into, inPlace_->bulk.get() + inPlaceFilled_);
        inPlaceFilled_ += into;
        bytes.remove_prefix(into);
    }
    // Drop what has been taken before the buffer grows, so a long stream stays linear.
    if (start_ > 0 && start_ * 2 >= buffer_.size()) {
        buffer_.erase(0, start_);
        start_ = 0;
    }
    buffer_.append(bytes);
}

std::optional<Message> MessageDecoder::next() {
    if (malformed())
        return std::nullopt;
    if (inPlace_) {
        // Buffered bytes behind an unfinished in-place picture wait, so messages come out in
        // stream order.
        if (inPlaceFilled_ < inPlace_->bulkSize)
            return std::nullopt;
        std::optional<Message> done = std::move(inPlace_);
        inPlace_.reset();
        inPlaceFilled_ = 0;
        return done;
    }
    DecodeResult result = decodeOne(std::string_view(buffer_).substr(start_), maxPayload_);
    switch (result.status) {
        case DecodeResult::Status::NeedMore:
            return std::nullopt;
        case DecodeResult::Status::malformed:
            // From here on every feed, next and payloadSpace call does nothing.
            error_ = result.error;
            return std::nullopt;
        case DecodeResult::Status::Complete:
            start_ += result.consumed;
            if (start_ == buffer_.size()) {
                buffer_.clear();
                start_ = 0;
            }
            return std::move(result.message);
    }
    return std::nullopt;
}

std::span<char> MessageDecoder::payloadSpace() {
    if (malformed())
        return {};
    // The first call for a picture allocates its memory. Later calls return the rest of that
    // memory until next() hands the message out.
    if (!inPlace_) {
        const std::string_view buffered = std::string_view(buffer_).substr(start_);
        HeaderResult header = decodeHeader(buffered, maxPayload_);
        // Smaller pictures and other verbs are left to feed and next.
        if (header.result.status != DecodeResult::Status::Complete ||
            header.result.message.verb != "IMAGE" || header.payloadBytes < kInPlaceBytes)
            return {};
        // These are the payload bytes that arrived with the header, clamped to what is buffered.
        const std::string_view already = buffered.substr(
            header.result.consumed,
            std::min(header.payloadBytes, buffered.size() - header.result.consumed));
        if (already.size() == header.payloadBytes)
            return {};  // whole already: next() takes it from the buffer
        Message message = std::move(header.result.message);
        // Not filled first: every byte of it is received.
        message.bulk = std::shared_ptr<char[]>(new char[header.payloadBytes]);
        message.bulkSize = header.payloadBytes;
        std::copy(already.begin(), already.end(), message.bulk.get());
        inPlaceFilled_ = already.size();
        inPlace_ = std::move(message);
        // The header and the moved bytes leave the buffer, so next() does not decode them again.
        start_ += header.result.consumed + already.size();
        if (start_ == buffer_.size()) {
            buffer_.clear();
            start_ = 0;
        }
    }
    return {inPlace_->bulk.get() + inPlaceFilled_, inPlace_->bulkSize - inPlaceFilled_};
}

void MessageDecoder::payloadFilled(std::size_t bytes) {
    if (inPlace_)
        inPlaceFilled_ = std::min(inPlace_->bulkSize, inPlaceFilled_ + bytes);
}

}  // namespace dw::office
