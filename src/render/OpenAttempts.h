#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include <QString>

#include "report/Failure.h"

namespace dw {

class DeckSnapshot;

// "The file ... changed while it was being converted."
Failure changedWhileConverted(const QString& path);

// How a helper opens a presentation: at most attempts times, a fresh helper taking over when
// one is lost as it opens (killed, crashed, found stopped); a presentation that fails by
// itself, keeps its helper stuck, or needs more memory than allowed is not tried again. With
// mindChanges the file must be the one the first helper read, before each attempt and once
// it is open.
struct OpenAttempts {
    int attempts = 1;
    bool mindChanges = false;
};

// Runs open (the requests that open the presentation and read what is wanted of it) as how
// says: nothing once it is open, else why not. took: how long the attempt that opened took.
std::optional<Failure> openWithRetries(const QString& path, const DeckSnapshot& deck,
                                       OpenAttempts how, const std::function<void()>& open,
                                       std::chrono::steady_clock::duration* took = nullptr);

}  // namespace dw
