/*
 * Feeds multipart form bodies to MultipartParser and checks what it hands to a FormReceiver.
 * Recorder keeps each part's header and data, and can stop the parser once a set number of bytes
 * has arrived. One body goes in as pieces of several sizes, so delimiters and headers get split
 * across feed calls. Malformed bodies, a stop by the receiver, too many parts and the parsing of
 * the boundary from a Content-Type are checked in turn. A body counts as accepted only when every
 * feed and the final finish return true.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "server/upload/MultipartParser.h"

namespace dw::server {
namespace {

// Records what the parser hands on; stops when told to.
struct Recorder : FormReceiver {
    // Each part is a copy of the header the parser passed in, plus all of its data joined in
    // order.
    struct Part {
        FormPart header;
        std::string data;
    };
    std::vector<Part> parts;
    // npos means never stop, because the byte count can never exceed it.
    std::size_t stopAfterBytes = std::string::npos;
    std::size_t bytes = 0;

    bool partBegins(const FormPart& part) override {
        parts.push_back({part, {}});
        return true;
    }
    bool partData(std::string_view data) override {
        parts.back().data.append(data);
        bytes += data.size();
        // Returning false tells the parser to stop. With a limit of 3, the first call that brings
        // the total past 3 bytes stops it.
        return bytes <= stopAfterBytes;
    }
    bool partEnds() override { return true; }
};

// The body has a preamble and an epilogue, spaces after a delimiter, header names and values in
// other cases, an unquoted name, backslash-escaped quotes in a filename, data that holds a
// near-delimiter, a filename* beside a plain filename, and an empty part.
const std::string kBody =
    "preamble to ignore\r\n"
    "--XyZ\r\n"
    "Content-Disposition: form-data; name=\"mode\"\r\n\r\n"
    "each\r\n"
    "--XyZ  \r\n"
    "content-disposition: FORM-DATA; name=file; filename=\"C:\\dir\\a \\\"b\\\".pptx\"\r\n"
    "Content-Type: application/octet-stream\r\n\r\n"
    "bytes\r\n--XY with a near-delimiter\r\n\r\n"
    "--XyZ\r\n"
    "Content-Disposition: form-data; name=\"file\"; filename=\"plain.odp\"; "
    "filename*=UTF-8''%C3%BCber.odp\r\n\r\n"
    "\r\n"
    "--XyZ--\r\nepilogue";

// The same body in pieces of every size gives the same parts.
TEST(MultipartParser, ReadsPartsWhateverThePiecesAre) {
    // Sizes of 1, 2 and 3 bytes split every delimiter and header line across feeds. The last size
    // feeds the whole body at once.
    for (std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7},
                              std::size_t{64}, kBody.size()}) {
        SCOPED_TRACE(piece);
        Recorder recorder;
        MultipartParser parser("XyZ", recorder);
        for (std::size_t at = 0; at < kBody.size(); at += piece) {
            // The last piece may be shorter than the others, since substr stops at the end of the
            // body.
            ASSERT_TRUE(parser.feed(std::string_view(kBody).substr(at, piece))) << parser.error();
        }
        ASSERT_TRUE(parser.finish()) << parser.error();
        ASSERT_EQ(recorder.parts.size(), 3u);
        EXPECT_EQ(recorder.parts[0].header.name, "mode");
        EXPECT_FALSE(recorder.parts[0].header.hasFilename);
        EXPECT_EQ(recorder.parts[0].data, "each");
        EXPECT_EQ(recorder.parts[1].header.filename, "C:\\dir\\a \"b\".pptx");
        EXPECT_EQ(recorder.parts[1].header.contentType, "application/octet-stream");
        // The CRLF in front of a delimiter belongs to the delimiter. So
        // "...near-delimiter\r\n\r\n--XyZ" leaves the data ending in one CRLF, and the part before
        // the closing delimiter holds no data at all.
        EXPECT_EQ(recorder.parts[1].data, "bytes\r\n--XY with a near-delimiter\r\n");
        // The decoded filename* is expected, not the plain filename given beside it.
        EXPECT_EQ(recorder.parts[2].header.filename,
                  "\xc3\xbc"
                  "ber.odp");
        EXPECT_EQ(recorder.parts[2].data, "");
    }
}

TEST(MultipartParser, MalformedBodiesAreRefusedWithAReason) {
    // A single well-formed part without the closing "--b--". The cases below cut it short or bend
    // one rule each.
    const std::string part = "--b\r\nContent-Disposition: form-data; name=\"x\"\r\n\r\nv\r\n";
    const struct {
        const char* name;
        std::string body;
    } cases[] = {
        {"no part", "just text"},
        {"cut inside a part", part.substr(0, part.size() - 3)},
        {"no closing delimiter", part},
        {"no name", "--b\r\nContent-Disposition: form-data\r\n\r\nv\r\n--b--"},
        {"not form-data", "--b\r\nContent-Disposition: attachment; name=x\r\n\r\nv\r\n--b--"},
        {"unclosed quote", "--b\r\nContent-Disposition: form-data; name=\"x\r\n\r\nv\r\n--b--"},
        {"header without colon", "--b\r\nContent-Disposition form-data\r\n\r\nv\r\n--b--"},
        {"delimiter not ending its line", "--bX\r\n\r\nv\r\n--b--"},
        {"endless headers", "--b\r\nX: " + std::string(20000, 'a')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder recorder;
        MultipartParser parser("b", recorder);
        const bool fed = parser.feed(c.body);
        // A bad body may fail either while being fed or at finish, so both are tried.
        EXPECT_FALSE(fed && parser.finish());
        EXPECT_FALSE(parser.error().empty());
        // The refusal must come from the parser itself, never from the receiver, which here
        // accepts everything.
        EXPECT_FALSE(parser.stoppedByReceiver());
    }
}

TEST(MultipartParser, TheReceiverMayStopIt) {
    Recorder recorder;
    recorder.stopAfterBytes = 3;
    MultipartParser parser("XyZ", recorder);
    // "each", the first part's four bytes, already goes past the limit of 3, so this feed fails.
    EXPECT_FALSE(parser.feed(kBody));
    EXPECT_TRUE(parser.stoppedByReceiver());
    // Once stopped, the parser refuses any further input.
    EXPECT_FALSE(parser.feed("more"));
}

TEST(MultipartParser, TooManyPartsAreRefused) {
    std::string body;
    // The loop runs kMaxParts + 1 times, which makes one part more than allowed.
    for (int i = 0; i <= MultipartParser::kMaxParts; ++i) {
        body += "--b\r\nContent-Disposition: form-data; name=\"f\"\r\n\r\nv\r\n";
    }
    Recorder recorder;
    MultipartParser parser("b", recorder);
    EXPECT_FALSE(parser.feed(body + "--b--"));
    EXPECT_EQ(parser.error(), "the form has too many parts");
}

TEST(MultipartParser, BoundaryComesFromTheContentType) {
    // The media type matches in any case, the boundary may be quoted, and other parameters may
    // come before it. Anything but multipart/form-data, or a boundary of 71 characters (RFC 2046
    // allows at most 70), gives no boundary.
    EXPECT_EQ(MultipartParser::boundaryOf("multipart/form-data; boundary=abc"), "abc");
    EXPECT_EQ(MultipartParser::boundaryOf("Multipart/Form-Data;charset=x; boundary=\"a b\""),
              "a b");
    EXPECT_FALSE(MultipartParser::boundaryOf("multipart/form-data"));
    EXPECT_FALSE(MultipartParser::boundaryOf("multipart/mixed; boundary=abc"));
    EXPECT_FALSE(MultipartParser::boundaryOf("application/json"));
    EXPECT_FALSE(
        MultipartParser::boundaryOf("multipart/form-data; boundary=" + std::string(71, 'a')));
}

}  // namespace
}  // namespace dw::server
