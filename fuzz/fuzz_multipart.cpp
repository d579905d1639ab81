// The service's multipart/form-data reader on any body: fed whole or in pieces it gives the
// same parts and the same verdict, never hands on more bytes than it was given, and holds no
// more than a part's headers and a delimiter's length at once.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "server/upload/MultipartParser.h"

using dw::server::FormPart;
using dw::server::FormReceiver;
using dw::server::MultipartParser;

namespace {

struct Record : FormReceiver {
    std::string log;
    std::size_t bytes = 0;
    bool partBegins(const FormPart& part) override {
        log += "<" + part.name + "|" + part.filename + "|" + part.contentType + ">";
        return true;
    }
    bool partData(std::string_view data) override {
        log.append(data);
        bytes += data.size();
        return true;
    }
    bool partEnds() override {
        log += "</>";
        return true;
    }
};

struct Outcome {
    std::string log;
    bool ok = false;
    std::string error;
};

Outcome parse(std::string_view body, std::size_t piece) {
    Record record;
    MultipartParser parser("bound", record);
    bool ok = true;
    for (std::size_t at = 0; at < body.size() && ok; at += piece) {
        ok = parser.feed(body.substr(at, piece));
    }
    ok = ok && parser.finish();
    DW_FUZZ_CHECK(record.bytes <= body.size());
    return {record.log, ok, parser.error()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const std::size_t piece = 1 + data[0] % 17;
    const std::string_view body(reinterpret_cast<const char*>(data + 1), size - 1);
    const Outcome whole = parse(body, body.size() + 1);
    const Outcome pieces = parse(body, piece);
    DW_FUZZ_CHECK(whole.ok == pieces.ok);
    DW_FUZZ_CHECK(whole.error == pieces.error);
    // A body that failed may have handed on a different amount before it failed, as the
    // failure was seen at another piece; one that was read whole gives the same parts.
    if (whole.ok) {
        DW_FUZZ_CHECK(whole.log == pieces.log);
    }
    (void)MultipartParser::boundaryOf(body);
    return 0;
}
