/*
 * Parses multipart/form-data incrementally as a state machine: Preamble, AfterDelimiter, Headers
 * and Body for each part, then Epilogue after the closing "--". feed appends each chunk to buffer_
 * and runs step until a state needs more bytes, and finish requires Epilogue to have been reached.
 * Delimiters are found by a Boyer-Moore-Horspool search for CR LF "--" boundary. Body bytes are
 * handed on except the last delimiter-length-minus-one, which may begin a delimiter split across
 * chunks. fail (malformed body, with a reason) and refused (the receiver returned false) both end
 * in Failed, which is final.
 */
#include "server/upload/MultipartParser.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <utility>
#include <vector>

namespace dw::server {

namespace {

// The cast to unsigned char keeps bytes above 0x7F in std::tolower's valid range; only ASCII
// letters change.
std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Only spaces and tabs are removed, not CR or LF.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

// A quoted value from text[i] on (after its opening quote); i ends past the closing one. In
// it \" and \\ stand for " and \; any other backslash is itself, as browsers send Windows
// paths. Nothing when it is not closed.
std::optional<std::string> quotedValue(std::string_view text, std::size_t& i) {
    std::string value;
    while (i < text.size()) {
        const char c = text[i++];
        if (c == '"') {
            return value;
        }
        // With a\"b" the value is a"b, while C:\x" keeps the backslash and gives C:\x.
        if (c == '\\' && i < text.size() && (text[i] == '"' || text[i] == '\\')) {
            value += text[i++];
        } else {
            value += c;
        }
    }
    return std::nullopt;
}

// The text from i up to the next ";" or blank; i ends there.
std::string_view tokenAt(std::string_view text, std::size_t& i, bool stopAtEquals) {
    const std::size_t start = i;
    // Keys also stop at '='; a value does not, so an unquoted boundary ending in "==" stays whole,
    // and a value may be empty.
    while (i < text.size() && text[i] != ';' && text[i] != ' ' && text[i] != '\t' &&
           !(stopAtEquals && text[i] == '=')) {
        ++i;
    }
    return text.substr(start, i - start);
}

// The parameters of a header value after its first item: key=token or key="quoted".
// Nothing when the text is malformed.
std::optional<std::vector<std::pair<std::string, std::string>>> parameters(std::string_view text) {
    // text must start with ';' or be blank: "; boundary=abc; Charset=\"x\"" gives [(boundary,
    // abc), (charset, x)], while "x; a=b" fails at its first character.
    std::vector<std::pair<std::string, std::string>> out;
    std::size_t i = 0;
    const auto skipSpace = [&] {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) {
            ++i;
        }
    };
    while (true) {
        skipSpace();
        if (i >= text.size()) {
            return out;
        }
        if (text[i] != ';') {
            return std::nullopt;
        }
        ++i;
        skipSpace();
        if (i >= text.size()) {
            return out;  // a trailing ";"
        }
        std::string key = lower(tokenAt(text, i, true));
        skipSpace();
        // A key without '=' makes the whole text malformed, not just that parameter.
        if (key.empty() || i >= text.size() || text[i] != '=') {
            return std::nullopt;
        }
        ++i;
        skipSpace();
        std::optional<std::string> value;
        if (i < text.size() && text[i] == '"') {
            ++i;
            value = quotedValue(text, i);
        } else {
            value = std::string(tokenAt(text, i, false));
        }
        // Only an unclosed quote gives no value; an empty unquoted value is kept.
        if (!value) {
            return std::nullopt;
        }
        out.emplace_back(std::move(key), std::move(*value));
    }
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// RFC 5987's charset'language'percent-encoded value, UTF-8 only; nothing otherwise.
std::optional<std::string> extendedValue(std::string_view text) {
    // The charset is the text before the first quote and must be utf-8 in any letter case; the
    // language between the quotes is ignored.
    const std::size_t first = text.find('\'');
    const std::size_t second = first == std::string_view::npos ? first : text.find('\'', first + 1);
    if (second == std::string_view::npos || lower(text.substr(0, first)) != "utf-8") {
        return std::nullopt;
    }
    std::string out;
    for (std::size_t i = second + 1; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // '%' needs two characters after it, and an incomplete escape rejects the whole value.
        if (i + 2 >= text.size()) {
            return std::nullopt;
        }
        const int high = hexValue(text[i + 1]);
        const int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        // With "%4A", high 4 and low 10 give 4*16+10 = 74, the byte 0x4A.
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

}  // namespace

// Parameters must follow the media type. The first boundary within the limits is returned; one
// outside them is skipped, not fatal.
std::optional<std::string> MultipartParser::boundaryOf(std::string_view contentType) {
    const std::size_t semicolon = contentType.find(';');
    if (lower(trimmed(contentType.substr(0, semicolon))) != "multipart/form-data" ||
        semicolon == std::string_view::npos) {
        return std::nullopt;
    }
    const auto params = parameters(contentType.substr(semicolon));
    if (!params) {
        return std::nullopt;
    }
    for (const auto& [key, value] : *params) {
        // RFC 2046: 1 to 70 characters, none a control character.
        if (key == "boundary" && !value.empty() && value.size() <= 70 &&
            std::all_of(value.begin(), value.end(),
                        [](unsigned char c) { return c >= 0x20 && c < 0x7f; })) {
            return value;
        }
    }
    return std::nullopt;
}

// search_ captures a searcher that holds iterators into delimiter_, which is not changed after
// this.
MultipartParser::MultipartParser(std::string boundary, FormReceiver& receiver)
    : delimiter_("\r\n--" + boundary), receiver_(receiver), buffer_("\r\n") {
    // The body's first delimiter has no line break before it: one is made up in front.
    search_ = [searcher = std::boyer_moore_horspool_searcher(delimiter_.begin(), delimiter_.end())](
                  std::string_view text) {
        const auto found = std::search(text.begin(), text.end(), searcher);
        return found == text.end() ? std::string_view::npos
                                   : static_cast<std::size_t>(found - text.begin());
    };
}

// Clearing buffer_ drops all held bytes, and state Failed makes every later feed and finish return
// false.
bool MultipartParser::fail(std::string why) {
    state_ = State::Failed;
    error_ = std::move(why);
    buffer_.clear();
    return false;
}

// error_ stays empty here, which is how error() tells a receiver's stop from a malformed body.
bool MultipartParser::refused() {
    state_ = State::Failed;
    stoppedByReceiver_ = true;
    buffer_.clear();
    return false;
}

std::size_t MultipartParser::findDelimiter() const {
    return search_(buffer_);
}

// Other headers are ignored. A later Content-Disposition or name overwrites an earlier one, and
// filename* replaces filename only when it decodes. An empty block fails for lacking a name.
bool MultipartParser::parseHeaders(std::string_view block, FormPart& part) {
    bool disposition = false;
    while (!block.empty()) {
        const std::size_t end = block.find("\r\n");
        const std::string_view line = block.substr(0, end);
        // The block ends before the blank line, so its last line has no CR LF after it.
        block = end == std::string_view::npos ? std::string_view() : block.substr(end + 2);
        const std::size_t colon = line.find(':');
        // A line starting with a blank (a folded header) is rejected, as is a line with no name
        // before its colon.
        if (colon == std::string_view::npos || colon == 0 || line.front() == ' ' ||
            line.front() == '\t') {
            return fail("a part's header line is malformed");
        }
        const std::string name = lower(trimmed(line.substr(0, colon)));
        const std::string_view value = trimmed(line.substr(colon + 1));
        if (name == "content-type") {
            part.contentType = std::string(value);
        } else if (name == "content-disposition") {
            const std::size_t semicolon = value.find(';');
            if (lower(trimmed(value.substr(0, semicolon))) != "form-data") {
                return fail("a part is not form-data");
            }
            const auto params = parameters(
                semicolon == std::string_view::npos ? std::string_view() : value.substr(semicolon));
            if (!params) {
                return fail("a part's Content-Disposition is malformed");
            }
            std::optional<std::string> extended;
            for (const auto& [key, v] : *params) {
                if (key == "name") {
                    part.name = v;
                    disposition = true;
                } else if (key == "filename") {
                    part.filename = v;
                    part.hasFilename = true;
                } else if (key == "filename*") {
                    extended = extendedValue(v);
                }
            }
            if (extended) {
                part.filename = *extended;
                part.hasFilename = true;
            }
        }
    }
    if (!disposition) {
        return fail("a part has no Content-Disposition with a field name");
    }
    return true;
}

bool MultipartParser::skipPreamble() {
    const std::size_t at = findDelimiter();
    if (at == std::string::npos) {
        // Only what may begin a delimiter is kept.
        if (buffer_.size() >= delimiter_.size()) {
            buffer_.erase(0, buffer_.size() - delimiter_.size() + 1);
        }
        return false;
    }
    buffer_.erase(0, at + delimiter_.size());
    state_ = State::AfterDelimiter;
    return true;
}

bool MultipartParser::endDelimiterLine() {
    // False here means more bytes are needed. "--" right after a delimiter closes the body, and
    // the epilogue is discarded.
    if (buffer_.size() < 2) {
        return false;
    }
    if (buffer_.compare(0, 2, "--") == 0) {
        state_ = State::Epilogue;
        buffer_.clear();
        return false;
    }
    // Transport padding (spaces and tabs) before the line break.
    std::size_t i = 0;
    while (i < buffer_.size() && (buffer_[i] == ' ' || buffer_[i] == '\t')) {
        ++i;
    }
    // At most 256 padding characters are allowed; more fails even before a line break arrives.
    if (i > 256) {
        return fail("a delimiter line is too long");
    }
    if (buffer_.size() < i + 2) {
        return false;
    }
    if (buffer_.compare(i, 2, "\r\n") != 0) {
        return fail("a delimiter is not followed by a line break");
    }
    buffer_.erase(0, i + 2);
    state_ = State::Headers;
    return true;
}

bool MultipartParser::readPartHeaders() {
    std::size_t end = 0;
    std::size_t skip = 0;
    // A CR LF right after the delimiter line means an empty header block. When fewer than 2 bytes
    // are buffered, this test fails and the find below waits for more.
    if (buffer_.compare(0, 2, "\r\n") == 0) {
        end = 0;  // no headers at all
        skip = 2;
    } else {
        end = buffer_.find("\r\n\r\n");
        skip = 4;
        if (end == std::string::npos) {
            // The cap holds while the blank line is still missing, so buffer_ stays bounded.
            if (buffer_.size() > kMaxHeaderBytes) {
                return fail("a part's headers are too long");
            }
            return false;
        }
    }
    if (end > kMaxHeaderBytes) {
        return fail("a part's headers are too long");
    }
    // parts_ counts parts whose header block was found; finish uses it to tell an empty body from
    // one cut off inside a part.
    if (++parts_ > kMaxParts) {
        return fail("the form has too many parts");
    }
    FormPart part;
    if (!parseHeaders(std::string_view(buffer_).substr(0, end), part)) {
        return false;
    }
    buffer_.erase(0, end + skip);
    state_ = State::Body;
    // Entering Body before partBegins means a refusal still leaves the parser in Failed, through
    // refused.
    return receiver_.partBegins(part) ? true : refused();
}

bool MultipartParser::passPartBody() {
    const std::size_t at = findDelimiter();
    if (at == std::string::npos) {
        // All but what may begin a delimiter goes on.
        const std::size_t keep = delimiter_.size() - 1;
        if (buffer_.size() > keep) {
            const std::size_t give = buffer_.size() - keep;
            if (!receiver_.partData(std::string_view(buffer_).substr(0, give))) {
                return refused();
            }
            buffer_.erase(0, give);
        }
        return false;
    }
    // An empty part gives no partData call, only partEnds.
    if (at > 0 && !receiver_.partData(std::string_view(buffer_).substr(0, at))) {
        return refused();
    }
    buffer_.erase(0, at + delimiter_.size());
    state_ = State::AfterDelimiter;
    return receiver_.partEnds() ? true : refused();
}

// Each handler returns true only after changing state, so the loop in feed ends once a handler
// waits for bytes or the state is final.
bool MultipartParser::step() {
    switch (state_) {
        case State::Preamble:
            return skipPreamble();
        case State::AfterDelimiter:
            return endDelimiterLine();
        case State::Headers:
            return readPartHeaders();
        case State::Body:
            return passPartBody();
        case State::Epilogue:
            buffer_.clear();
            return false;
        case State::Failed:
            return false;
    }
    return false;
}

bool MultipartParser::feed(std::string_view bytes) {
    if (state_ == State::Failed) {
        return false;
    }
    // Chunks after the closing delimiter are not buffered.
    if (state_ == State::Epilogue) {
        return true;  // what follows the closing delimiter is ignored
    }
    buffer_.append(bytes);
    while (step()) {
    }
    return state_ != State::Failed;
}

bool MultipartParser::finish() {
    if (state_ == State::Failed) {
        return false;
    }
    if (state_ != State::Epilogue) {
        // "No part" means no part's header block was ever completed.
        return fail(parts_ == 0 ? "the body holds no part" : "the body ends inside a part");
    }
    return true;
}

}  // namespace dw::server
