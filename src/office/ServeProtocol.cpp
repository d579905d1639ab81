#include "office/ServeProtocol.h"

#include "office/DeckHandover.h"
#include "office/PictureSize.h"
#include "protocol/DescriptorPassing.h"

#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <new>
#include <optional>
#include <vector>

namespace dw::office {
namespace {

std::string slideOutOfRange(std::int64_t slide, std::int64_t count) {
    return "Slide " + std::to_string(slide) + " does not exist; the presentation has " +
           std::to_string(count) + (count == 1 ? " slide." : " slides.");
}

// iovecs a writev takes at most (IOV_MAX on Linux).
constexpr std::size_t kRowsAWrite = 1024;

std::string failed(const std::string& description, FailureKind kind = FailureKind::Other,
                   const std::string& detail = {}) {
    return encodeFailure({kind, description, detail});
}

std::string noPresentation() {
    return failed("No presentation is open.");
}

std::string fontUseReply(const std::optional<std::vector<FontMapping>>& mappings) {
    if (!mappings)
        return failed("This helper does not track which fonts draw text.");
    FontUsePayload payload = encodeFontUse(*mappings, kMaxTextPayload);
    return encodeMessage(Message{"FONTUSE", {payload.leftOut}, std::move(payload.text)});
}

// Writes a picture's payload: its bytes, or its rows straight from where they were drawn,
// many at a time. False when the peer has gone.
bool writePicture(int fd, const RenderedSlide& picture) {
    if (picture.rowCount == 0)
        return writeAll(fd, picture.bytes);
    std::vector<iovec> rows;
    for (std::size_t y = 0; y < picture.rowCount;) {
        rows.clear();
        for (; y < picture.rowCount && rows.size() < kRowsAWrite; ++y) {
            const char* row = picture.firstRow + static_cast<std::ptrdiff_t>(y) * picture.rowStep;
            rows.push_back({const_cast<char*>(row), picture.rowBytes});
        }
        std::size_t first = 0;
        while (first < rows.size()) {
            const ssize_t n =
                writev(fd, rows.data() + first, static_cast<int>(rows.size() - first));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            // Past what went out: whole rows, then into the row it stopped in.
            auto left = static_cast<std::size_t>(n);
            while (first < rows.size() && left >= rows[first].iov_len)
                left -= rows[first++].iov_len;
            if (first < rows.size()) {
                rows[first].iov_base = static_cast<char*>(rows[first].iov_base) + left;
                rows[first].iov_len -= left;
            }
        }
    }
    return true;
}

std::string openDeck(const Message& request, UniqueFd descriptor, OfficeBackend& backend,
                     DeckHandover& decks) {
    if (backend.isOpen())
        backend.close();
    try {
        backend.open(decks.prepare(request.payload, std::move(descriptor)), request.payload);
    } catch (...) {
        // A deck that did not open leaves no copy behind until the next one comes.
        decks.release();
        throw;
    }
    return encodeSimple("DONE");
}

// A request about one slide of the open deck: its size, or its picture (left in picture,
// the reply being only its header).
std::string answerForSlide(const Message& request, OfficeBackend& backend,
                           std::optional<RenderedSlide>& picture) {
    const std::int64_t slide = request.numbers.at(0);
    const std::int64_t count = backend.count();
    if (slide < 1 || slide > count) {
        return failed(slideOutOfRange(slide, count), FailureKind::NoSuchSlide);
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
            return encodeWithText("TOOLARGE", *problem);
        picture = backend.render(slide, size);
        return encodeImageHeader(picture->width, picture->height, picture->format,
                                 picture->payloadBytes());
    }
    return failed("The request \"" + request.verb + "\" is not understood.");
}

// One request, with the descriptor that came with it; the reply's bytes, but for a picture
// only its header: the picture itself is left in picture.
std::string answerRequest(const Message& request, UniqueFd descriptor, OfficeBackend& backend,
                          DeckHandover& decks, std::optional<RenderedSlide>& picture) {
    if (request.verb == "OPEN")
        return openDeck(request, std::move(descriptor), backend, decks);
    if (request.verb == "CLOSE") {
        if (!backend.isOpen())
            return noPresentation();
        backend.close();
        decks.release();
        return encodeSimple("DONE");
    }
    if (request.verb == "FONTPROBE") {
        const auto families = decodeFamilyList(request.payload);
        if (!families)
            return failed("The families to probe are not readable.");
        return fontUseReply(backend.probeFonts(*families));
    }
    if (!backend.isOpen())
        return noPresentation();
    if (request.verb == "FONTS")
        return fontUseReply(backend.fontUse());
    if (request.verb == "COUNT")
        return encodeSimple("SLIDES", {backend.count()});
    if (request.verb == "HIDDEN")
        return encodeWithText("HIDDENSLIDES", encodeSlideList(backend.hiddenSlides()));
    return answerForSlide(request, backend, picture);
}

// answerRequest, with whatever it throws turned into a failure reply in words a user reads.
std::string answer(const Message& request, UniqueFd descriptor, OfficeBackend& backend,
                   DeckHandover& decks, std::optional<RenderedSlide>& picture) {
    try {
        return answerRequest(request, std::move(descriptor), backend, decks, picture);
    } catch (const BackendFailure& failure) {
        return failed(failure.what(), failure.kind(), failure.detail());
    } catch (const std::bad_alloc&) {
        return failed("The presentation needs more memory than the presentation application has.",
                      FailureKind::TooMuchMemory);
    } catch (const std::exception& failure) {
        // A library's own words are for the logs.
        return failed("The presentation application failed.", FailureKind::Other, failure.what());
    } catch (...) {
        // Whatever else an office library throws ends this request, never the helper.
        return failed("The presentation application failed.");
    }
}

}  // namespace

int serveProtocol(const ProtocolChannel& channel, OfficeBackend& backend,
                  const ServeSettings& settings) {
    HelperIntroduction introduction = backend.introduction();
    introduction.facts.insert(introduction.facts.end(), settings.facts.begin(),
                              settings.facts.end());
    if (!writeAll(channel.out, encodeWithText("READY", encodeIntroduction(introduction))))
        return 1;
    DeckHandover decks(settings.copyFolder);
    MessageDecoder decoder(kMaxTextPayload + kMaxHeaderBytes);
    std::vector<char> chunk(64 * 1024);
    // Descriptors come with the first bytes of the request they belong to, and the client
    // sends a request only after the answer to the one before: whatever came goes with the
    // next whole request.
    std::vector<UniqueFd> received;
    while (true) {
        while (auto request = decoder.next()) {
            UniqueFd descriptor;
            if (!received.empty())
                descriptor = std::move(received.back());
            received.clear();
            if (request->verb == "QUIT") {
                if (backend.isOpen())
                    backend.close();
                decks.release();
                if (settings.beforeQuitAnswer)
                    settings.beforeQuitAnswer();
                writeAll(channel.out, encodeSimple("DONE"));
                return 0;
            }
            std::optional<RenderedSlide> picture;
            if (settings.scratchExhausted)
                settings.scratchExhausted();
            std::string reply = answer(*request, std::move(descriptor), backend, decks, picture);
            if (settings.scratchExhausted && reply.starts_with("FAILED ")) {
                // Whatever LibreOffice made of a file it could not write, the cause is this.
                if (const auto why = settings.scratchExhausted())
                    reply = failed(*why, FailureKind::TooMuchScratchSpace);
            }
            if (!writeAll(channel.out, reply) || (picture && !writePicture(channel.out, *picture)))
                return 1;
        }
        if (decoder.malformed()) {
            writeAll(channel.out,
                     failed("The request could not be read.", FailureKind::Other, decoder.error()));
            return 1;
        }
        const ssize_t n = receiveWithDescriptors(channel.in, chunk.data(), chunk.size(), received);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return 0;  // the client has gone
        decoder.feed(std::string_view(chunk.data(), static_cast<std::size_t>(n)));
    }
}

}  // namespace dw::office
