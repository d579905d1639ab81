#include "office/ServeProtocol.h"

#include "office/PictureSize.h"

#include <unistd.h>

#include <cerrno>
#include <exception>
#include <vector>

namespace dw::office {
namespace {

std::string slideOutOfRange(std::int64_t slide, std::int64_t count) {
    return "Slide " + std::to_string(slide) + " does not exist; the presentation has " +
           std::to_string(count) + (count == 1 ? " slide." : " slides.");
}

std::string noPresentation() {
    return "No presentation is open.";
}

// One request; the reply's bytes.
std::string answer(const Message& request, OfficeBackend& backend) {
    try {
        if (request.verb == "OPEN") {
            backend.open(request.payload);
            return encodeSimple("DONE");
        }
        if (request.verb == "CLOSE") {
            if (!backend.isOpen())
                return encodeWithText("FAILED", noPresentation());
            backend.close();
            return encodeSimple("DONE");
        }
        if (!backend.isOpen())
            return encodeWithText("FAILED", noPresentation());
        if (request.verb == "COUNT")
            return encodeSimple("SLIDES", {backend.count()});
        if (request.verb == "HIDDEN")
            return encodeWithText("HIDDENSLIDES", encodeSlideList(backend.hiddenSlides()));
        const std::int64_t slide = request.numbers.at(0);
        const std::int64_t count = backend.count();
        if (slide < 1 || slide > count) {
            return encodeWithText("FAILED", slideOutOfRange(slide, count));
        }
        if (request.verb == "SIZE") {
            const SlideExtent extent = backend.extent(slide);
            return encodeSimple("EXTENT", {extent.width, extent.height});
        }
        if (request.verb == "RENDER" || request.verb == "RENDERAT") {
            SlideExtent size = backend.extent(slide);
            if (request.verb == "RENDERAT") {
                size = requestedPictureSize(backend.proportions(slide), size, request.numbers.at(1),
                                            request.numbers.at(2));
            }
            if (const auto problem = pictureSizeProblem(slide, size))
                return encodeWithText("FAILED", *problem);
            const RenderedSlide image = backend.render(slide, size);
            return encodeImageHeader(image.width, image.height, image.format, image.bytes.size()) +
                   image.bytes;
        }
        return encodeWithText("FAILED", "The request \"" + request.verb + "\" is not understood.");
    } catch (const BackendFailure& failure) {
        return encodeWithText("FAILED", failure.what());
    } catch (const std::exception& failure) {
        return encodeWithText(
            "FAILED", std::string("The presentation application failed: ") + failure.what());
    } catch (...) {
        // Whatever else an office library throws ends this request, never the helper.
        return encodeWithText("FAILED", "The presentation application failed.");
    }
}

}  // namespace

int serveProtocol(const ProtocolChannel& channel, OfficeBackend& backend,
                  const std::function<void()>& beforeQuitAnswer) {
    if (!writeAll(channel.out, encodeWithText("READY", encodeIntroduction(backend.introduction()))))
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
                writeAll(channel.out, encodeSimple("DONE"));
                return 0;
            }
            if (!writeAll(channel.out, answer(*request, backend)))
                return 1;
        }
        if (decoder.malformed()) {
            writeAll(channel.out,
                     encodeWithText("FAILED", "Unreadable request: " + decoder.error()));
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
