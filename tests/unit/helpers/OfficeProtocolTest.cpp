/*
 * Checks the helpers' message format: a header line of a verb and plain decimal numbers, where
 * some verbs end with a payload length whose bytes follow. A table of inputs drives decodeOne
 * through complete, incomplete and rejected messages. Round trips then cover every verb, failure
 * replies with a kind and a detail, slide lists and the helper's introduction. The last tests feed
 * MessageDecoder a stream cut into pieces, including a large picture written straight into the
 * message's memory. They also check that the decoder stays broken after bad input and keeps its
 * payload limit.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <span>

#include <optional>
#include <string>
#include <vector>

#include "protocol/OfficeProtocol.h"

namespace dw::office {
namespace {

using Status = DecodeResult::Status;

// One table row. message and errorPart have defaults, so rows that only need more input give three
// fields.
struct DecodeCase {
    const char* name;
    std::string input;
    Status status;
    Message message{};        // when Complete
    std::string errorPart{};  // when Malformed
};

std::string bytes(std::size_t n, char c = 'x') {
    return std::string(n, c);
}

// gtest prints a failing parameter with this, so a failure shows the case's name instead of its
// raw bytes.
void PrintTo(const DecodeCase& c, std::ostream* os) {
    *os << c.name;
}

class DecodeOneTest : public ::testing::TestWithParam<DecodeCase> {};

// The status is asserted first, since the other checks mean nothing under a wrong one.
TEST_P(DecodeOneTest, DecodesOrRejects) {
    const DecodeCase& c = GetParam();
    const DecodeResult r = decodeOne(c.input);
    ASSERT_EQ(r.status, c.status) << r.error;
    // Complete means the whole input was one message: consumed must equal its size, so no row has
    // trailing bytes.
    if (c.status == Status::Complete) {
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(r.consumed, c.input.size());
    }
    // Some rejections come before a line ends: a header reaching kMaxHeaderBytes with no newline
    // yet, or a control byte before the newline arrives, is malformed rather than waiting for
    // more.
    if (c.status == Status::malformed) {
        // For IMAGE format 1 the size must be width × height × 4: 2 × 2 × 4 = 16, so 15 does not
        // match. Format 3 pads each row to 4 bytes: 2 × 3 = 6 becomes 8, two rows need 16, so 12
        // does not match.
        EXPECT_NE(r.error.find(c.errorPart), std::string::npos) << r.error;
    }
}

// The payload length is the header's last number and is not kept among the message's numbers:
// IMAGE 2 1 1 8 gives {2, 1, 1} and eight payload bytes. The row named text is a plain literal
// that ends at its NUL, so its input stops after the h and needs more. text_payload passes the
// length 12 to keep the NUL.
INSTANTIATE_TEST_SUITE_P(
    Table, DecodeOneTest,
    ::testing::Values(
        DecodeCase{"bare_verb", "COUNT\n", Status::Complete, {"COUNT", {}, {}}},
        DecodeCase{"number", "RENDER 3\n", Status::Complete, {"RENDER", {3}, {}}},
        DecodeCase{"render_at_a_size",
                   "RENDERAT 3 1920 0\n",
                   Status::Complete,
                   {"RENDERAT", {3, 1920, 0}, {}}},
        DecodeCase{"hidden", "HIDDEN\n", Status::Complete, {"HIDDEN", {}, {}}},
        DecodeCase{"hidden_slides",
                   "HIDDENSLIDES 5\n2 5 7",
                   Status::Complete,
                   {"HIDDENSLIDES", {}, "2 5 7"}},
        DecodeCase{"ready_with_facts",
                   "READY 24\nLibreOffice\nrender: fast",
                   Status::Complete,
                   {"READY", {}, "LibreOffice\nrender: fast"}},
        DecodeCase{
            "two_numbers", "EXTENT 1280 720\n", Status::Complete, {"EXTENT", {1280, 720}, {}}},
        DecodeCase{"largest_number",
                   "SLIDES 2147483647\n",
                   Status::Complete,
                   {"SLIDES", {2147483647}, {}}},
        DecodeCase{"text", "OPEN 5\nh\0\nlo", Status::NeedMore},
        DecodeCase{"text_payload",
                   std::string("OPEN 5\nh\0\nlo", 12),
                   Status::Complete,
                   {"OPEN", {}, std::string("h\0\nlo", 5)}},
        DecodeCase{"empty_text", "FAILED 0\n", Status::Complete, {"FAILED", {}, {}}},
        DecodeCase{"failure_with_kind_and_detail",
                   "FAILED 3 2 5\nabcde",
                   Status::Complete,
                   {"FAILED", {3, 2}, "abcde"}},
        DecodeCase{"failure_with_only_a_kind",
                   "FAILED 3 5\nabcde",
                   Status::malformed,
                   {},
                   "number of arguments"},
        DecodeCase{"failure_detail_past_its_payload",
                   "FAILED 3 6 5\nabcde",
                   Status::malformed,
                   {},
                   "detail longer"},
        DecodeCase{"pixels",
                   "IMAGE 2 1 1 8\n" + bytes(8),
                   Status::Complete,
                   {"IMAGE", {2, 1, 1}, bytes(8)}},
        DecodeCase{"png", "IMAGE 2 1 2 3\nabc", Status::Complete, {"IMAGE", {2, 1, 2}, "abc"}},
        DecodeCase{"empty", "", Status::NeedMore},
        DecodeCase{"half_header", "REND", Status::NeedMore},
        DecodeCase{"half_payload", "IMAGE 2 1 1 8\n" + bytes(7), Status::NeedMore},
        DecodeCase{"unknown_verb", "render 3\n", Status::malformed, {}, "unknown verb"},
        DecodeCase{"empty_line", "\n", Status::malformed, {}, "empty field"},
        DecodeCase{"missing_number", "RENDER\n", Status::malformed, {}, "number of arguments"},
        DecodeCase{"render_at_without_height",
                   "RENDERAT 3 1920\n",
                   Status::malformed,
                   {},
                   "number of arguments"},
        DecodeCase{
            "hidden_with_a_slide", "HIDDEN 2\n", Status::malformed, {}, "number of arguments"},
        DecodeCase{"extra_number", "COUNT 1\n", Status::malformed, {}, "number of arguments"},
        DecodeCase{"missing_length", "OPEN\n", Status::malformed, {}, "number of arguments"},
        DecodeCase{"leading_zero", "RENDER 03\n", Status::malformed, {}, "decimal"},
        DecodeCase{"negative", "RENDER -1\n", Status::malformed, {}, "decimal"},
        DecodeCase{"plus_sign", "RENDER +1\n", Status::malformed, {}, "decimal"},
        DecodeCase{"too_big", "RENDER 2147483648\n", Status::malformed, {}, "decimal"},
        DecodeCase{"eleven_digits", "RENDER 12345678901\n", Status::malformed, {}, "decimal"},
        DecodeCase{"double_space", "RENDER  3\n", Status::malformed, {}, "empty field"},
        DecodeCase{"trailing_space", "RENDER 3 \n", Status::malformed, {}, "empty field"},
        DecodeCase{"carriage_return", "COUNT\r\n", Status::malformed, {}, "control"},
        DecodeCase{"nul_in_header", std::string("CO\0NT\n", 6), Status::malformed, {}, "control"},
        DecodeCase{"high_byte", "COUNT\xff\n", Status::malformed, {}, "control"},
        DecodeCase{"control_before_newline_arrives", "COU\x01", Status::malformed, {}, "control"},
        DecodeCase{
            "endless_header", bytes(kMaxHeaderBytes, 'A'), Status::malformed, {}, "too long"},
        DecodeCase{"long_header",
                   "RENDER " + bytes(kMaxHeaderBytes, '1') + "\n",
                   Status::malformed,
                   {},
                   "too long"},
        DecodeCase{"huge_text", "FAILED 70000\n", Status::malformed, {}, "text payload too large"},
        DecodeCase{
            "huge_png", "IMAGE 100 100 2 300000000\n", Status::malformed, {}, "payload too large"},
        DecodeCase{"pixels_short", "IMAGE 2 2 1 15\n", Status::malformed, {}, "does not match"},
        // B, G, R rows padded to 4 bytes: 3 pixels take 12 bytes a row, 2 take 8.
        DecodeCase{"bgr_rows",
                   "IMAGE 3 1 3 12\n" + bytes(12),
                   Status::Complete,
                   {"IMAGE", {3, 1, 3}, bytes(12)}},
        DecodeCase{
            "bgr_rows_unpadded", "IMAGE 2 2 3 12\n", Status::malformed, {}, "does not match"},
        DecodeCase{"pixels_beyond_limit",
                   "IMAGE 32767 32767 1 2147483647\n",
                   Status::malformed,
                   {},
                   "payload too large"},
        DecodeCase{"pixels_of_huge_image",
                   "IMAGE 32767 32767 1 4\n",
                   Status::malformed,
                   {},
                   "does not match"},
        DecodeCase{"zero_width", "IMAGE 0 2 2 4\n", Status::malformed, {}, "size out of range"},
        DecodeCase{"too_wide", "IMAGE 32768 1 2 4\n", Status::malformed, {}, "size out of range"},
        DecodeCase{
            "unknown_format", "IMAGE 2 2 4 4\n", Status::malformed, {}, "unknown image format"}),
    [](const ::testing::TestParamInfo<DecodeCase>& param) {
        // Parameter names may hold only letters, digits and underscores, hence the rows' names;
        // each row's test is named after its row.
        return std::string(param.param.name);
    });

// Every verb must come back equal after encoding and decoding. The IMAGE payload is 24 newlines (3
// × 2 × 4 bytes), which the length keeps from being read as line ends. FAILED appears both without
// and with a kind.
TEST(OfficeProtocolTest, EveryVerbSurvivesEncodeAndDecode) {
    const Message messages[] = {
        {"OPEN", {}, "/home/ana/Präsentation 1.pptx"},
        {"COUNT", {}, {}},
        {"SIZE", {7}, {}},
        {"RENDER", {32767}, {}},
        {"RENDERAT", {1, 0, 2160}, {}},
        {"HIDDEN", {}, {}},
        {"HIDDENSLIDES", {}, "1 3"},
        {"CLOSE", {}, {}},
        {"QUIT", {}, {}},
        {"READY", {}, "LibreOffice"},
        {"DONE", {}, {}},
        {"SLIDES", {0}, {}},
        {"EXTENT", {1280, 720}, {}},
        {"IMAGE", {3, 2, 1}, bytes(24, '\n')},
        {"FAILED", {}, "The presentation is protected by a password."},
        {"FAILED", {1, 0}, "The presentation is protected by a password."},
        {"FONTS", {}, {}},
        {"FONTPROBE", {}, "Calibri\nSegoe UI\n"},
        {"FONTUSE", {2}, "Calibri\tCarlito\n"},
    };
    for (const Message& m : messages) {
        const DecodeResult r = decodeOne(encodeMessage(m));
        ASSERT_EQ(r.status, Status::Complete) << m.verb << ": " << r.error;
        EXPECT_EQ(r.message, m);
    }
    // Png is written as format 2, followed by the payload length.
    EXPECT_EQ(encodeImageHeader(3, 2, ImageFormat::Png, 9), "IMAGE 3 2 2 9\n");
}

// Each failure must come through encodeFailure and decodeFailure with its kind, words and detail
// intact, even when both texts are empty.
TEST(OfficeProtocolTest, FailuresCarryTheirKindAndDetailApart) {
    const FailureReply cases[] = {
        {FailureKind::PasswordProtected, "The presentation \"a b.pptx\" is protected.", {}},
        {FailureKind::Unreadable, "LibreOffice could not open \"x\".", "SfxBaseModel::load 0x1"},
        {FailureKind::Other, {}, {}},
    };
    for (const FailureReply& failure : cases) {
        const DecodeResult r = decodeOne(encodeFailure(failure));
        ASSERT_EQ(r.status, Status::Complete) << r.error;
        EXPECT_EQ(decodeFailure(r.message), failure);
    }
    // An older helper's failure has words only; a newer helper's kind this one does not know
    // is some other failure.
    EXPECT_EQ(decodeFailure(decodeOne("FAILED 4\nGone").message),
              (FailureReply{FailureKind::Other, "Gone", {}}));
    EXPECT_EQ(decodeFailure(decodeOne("FAILED 200 0 4\nGone").message),
              (FailureReply{FailureKind::Other, "Gone", {}}));
    // A detail too long for one message loses its end, never the words for the user.
    const std::string words(100, 'w');
    // A detail of kMaxTextPayload bytes cannot fit beside 100 bytes of words. The words survive
    // whole, and the detail is cut to kMaxTextPayload − 100, so the payload ends up exactly full.
    const FailureReply longDetail{FailureKind::Other, words, std::string(kMaxTextPayload, 'd')};
    const DecodeResult r = decodeOne(encodeFailure(longDetail));
    ASSERT_EQ(r.status, Status::Complete) << r.error;
    EXPECT_EQ(decodeFailure(r.message).description, words);
    EXPECT_EQ(decodeFailure(r.message).detail.size(), kMaxTextPayload - words.size());
}

// Accepted lists are decimals from 1 to 2147483647, one space apart and strictly rising, and the
// empty text is the empty list. 0, repeats, falling order, leading zeros, extra spaces and commas
// give nullopt. Each accepted list must encode back to the same text.
TEST(OfficeProtocolTest, SlideListsAreAscendingPlainNumbers) {
    using List = std::vector<std::int64_t>;
    const struct {
        const char* text;
        std::optional<List> slides;
    } cases[] = {
        {"", List{}},
        {"4", List{4}},
        {"2 5 7", List{2, 5, 7}},
        {"2147483647", List{2147483647}},
        {"0", std::nullopt},
        {"3 2", std::nullopt},
        {"2 2", std::nullopt},
        {"2  5", std::nullopt},
        {" 2", std::nullopt},
        {"2 ", std::nullopt},
        {"02", std::nullopt},
        {"2,5", std::nullopt},
        {"2147483648", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decodeSlideList(c.text), c.slides) << '"' << c.text << '"';
        if (c.slides) {
            EXPECT_EQ(encodeSlideList(*c.slides), c.text);
        }
    }
}

// The payload's first line is the helper's name and may be empty; the facts after it are kept in
// order. A full introduction must survive encodeIntroduction and back.
TEST(OfficeProtocolTest, IntroductionCarriesTheNameAndFacts) {
    const struct {
        std::string payload;
        HelperIntroduction introduction;
    } cases[] = {
        // Today's helpers and older ones: the name alone.
        {"LibreOffice", {"LibreOffice", {}}},
        {"", {"", {}}},
        {"LibreOffice\nrender: fast\nsandbox: landlock, seccomp",
         {"LibreOffice", {{"render", "fast"}, {"sandbox", "landlock, seccomp"}}}},
        // Lines that are no "key: value" are passed over; a value may hold ": ".
        {"Synthetic\n\nnot a fact\n: no key\nnote: a: b", {"Synthetic", {{"note", "a: b"}}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decodeIntroduction(c.payload), c.introduction) << c.payload;
    }
    const HelperIntroduction full{"LibreOffice", {{"render", "fallback"}, {"why", "forced"}}};
    EXPECT_EQ(decodeIntroduction(encodeIntroduction(full)), full);
}

TEST(OfficeProtocolTest, StreamDecoderReassemblesMessagesSplitAnywhere) {
    // Four messages back to back: a text payload, a bare verb, a 2 × 2 Bgra picture with 16
    // payload bytes, and one number.
    const std::string stream = encodeWithText("READY", "Synthetic") + encodeSimple("DONE") +
                               encodeImageHeader(2, 2, ImageFormat::Bgra, 16) + bytes(16, '\xff') +
                               encodeSimple("SLIDES", {12});
    // Pieces of 1, 3 and 7 bytes cut headers and payloads at many places; the last step feeds the
    // stream whole. Every complete message is drained after each piece, and nothing may be pending
    // at the end.
    for (std::size_t step : {std::size_t{1}, std::size_t{3}, std::size_t{7}, stream.size()}) {
        MessageDecoder decoder;
        std::vector<Message> out;
        for (std::size_t at = 0; at < stream.size(); at += step) {
            decoder.feed(std::string_view(stream).substr(at, step));
            while (auto m = decoder.next())
                out.push_back(*m);
        }
        ASSERT_EQ(out.size(), 4u) << "step " << step;
        EXPECT_EQ(out[0].payload, "Synthetic");
        EXPECT_EQ(out[2].payload, bytes(16, '\xff'));
        EXPECT_EQ(out[3].numbers, std::vector<std::int64_t>{12});
        EXPECT_EQ(decoder.pending(), 0u);
    }
}

// A large picture is received in place: its bytes go straight into the message's own memory,
// however the stream is cut, with whatever came with the header moved there first; what
// follows it is decoded as usual.
TEST(OfficeProtocolTest, LargePicturesAreReceivedInPlace) {
    // bgrRowBytes(200) is 600, already a multiple of 4, so 120 rows take 72,000 bytes.
    const std::int64_t width = 200, height = 120;  // 72,000 bytes of rows
    std::string rows;
    // i × 7 cut to a char gives changing bytes, so a byte that lands in the wrong place shows up.
    for (std::int64_t i = 0; i < bgrRowBytes(width) * height; ++i)
        rows += static_cast<char>(i * 7);
    const std::string stream = encodeImageHeader(width, height, ImageFormat::BgrRows, rows.size()) +
                               rows + encodeSimple("SLIDES", {3});
    for (std::size_t step : {std::size_t{100}, std::size_t{4096}, std::size_t{50000}}) {
        SCOPED_TRACE(step);
        MessageDecoder decoder;
        std::vector<Message> out;
        std::size_t at = 0;
        while (at < stream.size()) {
            // payloadSpace stays empty until a large payload's header is decoded. The test then
            // copies no more than it offers, and feed takes over again once the space is empty.
            const std::span<char> space = decoder.payloadSpace();
            const std::size_t n =
                std::min({step, stream.size() - at, space.empty() ? stream.size() : space.size()});
            if (space.empty()) {
                decoder.feed(std::string_view(stream).substr(at, n));
            } else {
                std::copy_n(stream.data() + at, n, space.data());
                // Tells the decoder how many of the offered bytes are now filled.
                decoder.payloadFilled(n);
            }
            at += n;
            while (auto m = decoder.next())
                out.push_back(*m);
        }
        ASSERT_EQ(out.size(), 2u);
        // The picture arrived in bulk: its bytes are in the message's own memory, reached through
        // bytes(), and payload is empty.
        ASSERT_TRUE(out[0].bulk);
        EXPECT_TRUE(out[0].payload.empty());
        EXPECT_EQ(out[0].bytes(), rows);
        EXPECT_EQ(out[0].numbers, (std::vector<std::int64_t>{width, height, 3}));
        EXPECT_EQ(out[1].numbers, std::vector<std::int64_t>{3});
        EXPECT_EQ(decoder.pending(), 0u);
    }
    // Small pictures and other payloads stay in the buffer.
    MessageDecoder decoder;
    // A 2 × 1 Bgra picture of 8 bytes counts as small, so no space is offered and its bytes go
    // through feed.
    decoder.feed(encodeImageHeader(2, 1, ImageFormat::Bgra, 8));
    EXPECT_TRUE(decoder.payloadSpace().empty());
    decoder.feed(bytes(8));
    EXPECT_EQ(decoder.next()->bytes(), bytes(8));
}

TEST(OfficeProtocolTest, StreamDecoderStaysBrokenAfterGarbage) {
    MessageDecoder decoder;
    // NONSENSE is an unknown verb. The DONE before it still comes out, then nothing more, not even
    // for valid input fed later.
    decoder.feed("DONE\nNONSENSE\nDONE\n");
    EXPECT_TRUE(decoder.next().has_value());
    EXPECT_FALSE(decoder.next().has_value());
    EXPECT_TRUE(decoder.malformed());
    decoder.feed("DONE\n");
    EXPECT_FALSE(decoder.next().has_value());
}

TEST(OfficeProtocolTest, StreamDecoderHonoursItsPayloadLimit) {
    // A decoder limited to 100 payload bytes refuses a 400-byte picture once the header is read,
    // before any payload arrives.
    MessageDecoder decoder(100);
    decoder.feed("IMAGE 10 10 1 400\n");
    EXPECT_FALSE(decoder.next().has_value());
    EXPECT_TRUE(decoder.malformed());
}

}  // namespace
}  // namespace dw::office
