#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace dw::office {

// The helper's scratch space: the profile folder, where LibreOffice keeps its temporary files
// (a video a deck embeds is unpacked there, whatever its size). Its bound is the helper's
// share of memory (DW_OFFICE_SCRATCH_MB, set by the client from DW_OFFICE_MEMORY_MB), held in
// two ways: the folder is a file system in memory of that size where a mount namespace can
// be had (MountNamespace.h), and no file the helper writes anywhere may grow past it
// (RLIMIT_FSIZE, with the signal that would end the process turned into the error EFBIG).
class ScratchSpace {
  public:
    // The bound in bytes; 0: none.
    static std::uint64_t limitBytes();

    // No file written larger than the bound; again after LibreOffice has set its own signal
    // handlers. Nothing when in force, else why not.
    static std::optional<std::string> limitFileSize(std::uint64_t bytes);
    static void catchOversizeSignal();

    // Looks at the folder's free space every few milliseconds from now on (LibreOffice may
    // remove a half-written file before it reports that it failed).
    static void watch(const std::string& folder);
    // Whether the scratch space was found too small since the last call: a file grew past the
    // bound, or the watched folder was (nearly) full.
    static bool exhausted();

    // The words for a deck that needs more.
    static std::string description(std::uint64_t bytes);
};

// For the request loop (ServeSettings::scratchExhausted): the words for a deck that needs more
// than bytes, when the scratch space was found too small; never anything without a bound.
std::function<std::optional<std::string>()> scratchExhaustion(std::uint64_t bytes);

}  // namespace dw::office
