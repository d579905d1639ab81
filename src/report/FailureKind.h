#pragma once

// Plain C++: the helper programs, which link no Qt, say a failure's kind over their protocol.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace dw {

// What kind of trouble a failure is, decided where it happens and carried with it as data, so
// that programs acting on it (the service's error codes and metrics) never go by its words.
// The numbers travel in the helpers' FAILED replies: keep them, and add new kinds at the end.
enum class FailureKind : std::uint8_t {
    Other = 0,
    PasswordProtected = 1,     // the deck needs a password
    NotAPresentation = 2,      // a file of another kind (a text, a spreadsheet)
    Unreadable = 3,            // damaged, empty, gone, or in a format LibreOffice does not read
    NoSuchSlide = 4,           // the slides asked for are not in the deck (or are all hidden)
    PictureTooLarge = 5,       // a picture past what its format or the helper allows
    TooMuchMemory = 6,         // the deck needs more memory than a helper may have
    TimedOut = 7,              // the helper did not answer in time
    HelperLost = 8,            // the helper died with the deck
    Unavailable = 9,           // no helper can be started (LibreOffice missing, the system refuses)
    WriteFailed = 10,          // a picture could not be written (a full disk)
    Stopped = 11,              // the conversion was stopped
    TooMuchScratchSpace = 12,  // the deck needs more temporary space than a helper may have
};

inline constexpr FailureKind kLastFailureKind = FailureKind::TooMuchScratchSpace;

// The kind a number names; Other for a number no kind has (a newer helper's).
inline FailureKind failureKindFromNumber(std::int64_t number) {
    if (number < 0 || number > static_cast<std::int64_t>(kLastFailureKind))
        return FailureKind::Other;
    return static_cast<FailureKind>(number);
}

// A name for each kind, for test decks and logs: "password-protected", "no-such-slide" ...
inline constexpr std::array<std::string_view, 13> kFailureKindNames{"other",
                                                                    "password-protected",
                                                                    "not-a-presentation",
                                                                    "unreadable",
                                                                    "no-such-slide",
                                                                    "picture-too-large",
                                                                    "too-much-memory",
                                                                    "timed-out",
                                                                    "helper-lost",
                                                                    "unavailable",
                                                                    "write-failed",
                                                                    "stopped",
                                                                    "too-much-scratch-space"};
static_assert(kFailureKindNames.size() == static_cast<std::size_t>(kLastFailureKind) + 1);

inline std::string_view failureKindName(FailureKind kind) {
    return kFailureKindNames[static_cast<std::size_t>(kind)];
}

inline std::optional<FailureKind> failureKindNamed(std::string_view name) {
    for (std::size_t i = 0; i < kFailureKindNames.size(); ++i) {
        if (kFailureKindNames[i] == name)
            return static_cast<FailureKind>(i);
    }
    return std::nullopt;
}

}  // namespace dw
