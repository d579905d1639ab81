#include "office/ServeProtocol.h"

#include <unistd.h>

#include <cerrno>
#include <exception>
#include <vector>

namespace dw::office {
namespace {

std::string SlideOutOfRange(std::int64_t slide, std::int64_t count) {
    return "Slide " + std::to_string(slide) + " does not exist; the presentation has " +
           std::to_string(count) + (count == 1 ? " slide." : " slides.");
}

std::string NoPresentation() {
    return "No presentation is open.";
}

// One request; the reply's bytes.
std::string Answer(const Message& request, OfficeBackend& backend) {
    try {
        if (request.verb == "OPEN") {
            backend.open(request.payload);
            return EncodeSimple("DONE");
        }
        if (request.verb == "CLOSE") {
            if (!backend.isOpen())
                return EncodeWithText("FAILED", NoPresentation());
            backend.close();
            return EncodeSimple("DONE");
        }
        if (!backend.isOpen())
            return EncodeWithText("FAILED", NoPresentation());
        if (request.verb == "COUNT")
            return EncodeSimple("SLIDES", {backend.count()});
        const std::int64_t slide = request.numbers.at(0);
        const std::int64_t count = backend.count();
        if (slide < 1 || slide > count) {
            return EncodeWithText("FAILED", SlideOutOfRange(slide, count));
        }
        if (request.verb == "SIZE") {
            const SlideExtent extent = backend.extent(slide);
            return EncodeSimple("EXTENT", {extent.width, extent.height});
        }
        if (request.verb == "RENDER") {
            const RenderedSlide image = backend.render(slide);
            return EncodeImageHeader(image.width, image.height, image.format, image.bytes.size()) +
                   image.bytes;
        }
        return EncodeWithText("FAILED", "The request \"" + request.verb + "\" is not understood.");
    } catch (const BackendFailure& failure) {
        return EncodeWithText("FAILED", failure.what());
    } catch (const std::exception& failure) {
        return EncodeWithText(
            "FAILED", std::string("The presentation application failed: ") + failure.what());
    }
}

}  // namespace

int ServeProtocol(const ProtocolChannel& channel, OfficeBackend& backend,
                  const std::function<void()>& beforeQuitAnswer) {
    if (!WriteAll(channel.out, EncodeWithText("READY", backend.name())))
        return 1;
    MessageDecoder decoder(kMaxTextPayload + kMaxHeaderBytes);
    std::vector<char> chunk(64 * 1024);
    while (true) {
        while (auto request = decoder.next()) {
            if (request->verb == "QUIT") {
                if (backend.isOpen())
                    backend.close();
                if (beforeQuitAnswer)
                    beforeQuitAnswer();
                WriteAll(channel.out, EncodeSimple("DONE"));
                return 0;
            }
            if (!WriteAll(channel.out, Answer(*request, backend)))
                return 1;
        }
        if (decoder.malformed()) {
            WriteAll(channel.out,
                     EncodeWithText("FAILED", "Unreadable request: " + decoder.error()));
            return 1;
        }
        const ssize_t n = read(channel.in, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return 0;  // the client has gone
        decoder.feed(std::string_view(chunk.data(), static_cast<std::size_t>(n)));
    }
}

}  // namespace dw::office
