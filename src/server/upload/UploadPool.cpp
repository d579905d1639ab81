/*
 * Tracks each upload in a map keyed by an opaque pointer from the caller, with all of it under one
 * mutex. admit adds an entry stamped with the current time, and received adds to the bytes of the
 * entry's current window. enforce, run periodically, judges each entry and shuts down the socket
 * of any that fails. leave removes the entry and hands back the recorded reason. A cut entry stays
 * in the map until leave, so it still counts against capacity.
 */
#include "server/upload/UploadPool.h"

#include <sys/socket.h>

namespace dw::server {

std::optional<HttpError> UploadPool::admit(const void* upload, int fd) {
    const std::lock_guard lock(mutex_);
    // At capacity the newcomer is refused: with 32 uploads in, the 33rd gets 503, carrying the
    // window's seconds as its last value.
    if (static_cast<int>(uploads_.size()) >= pace_.capacity) {
        return HttpError{503, QStringLiteral("too_many_uploads"),
                         QStringLiteral("The service takes in as many uploads as it may; try "
                                        "again later."),
                         static_cast<int>(pace_.window.count())};
    }
    const Clock::time_point now = Clock::now();
    // The deadline and the first window both start now; admitting a pointer that is already
    // present restarts its entry.
    uploads_[upload] = Upload{fd, now, now, 0, std::nullopt};
    return std::nullopt;
}

void UploadPool::received(const void* upload, qint64 bytes) {
    const std::lock_guard lock(mutex_);
    const auto found = uploads_.find(upload);
    if (found != uploads_.end()) {
        // Bytes for an unknown or already departed upload are ignored.
        found->second.windowBytes += bytes;
    }
}

std::optional<HttpError> UploadPool::leave(const void* upload) {
    const std::lock_guard lock(mutex_);
    const auto found = uploads_.find(upload);
    if (found == uploads_.end()) {
        return std::nullopt;
    }
    // extract removes the entry and lets the reason be moved out of it.
    return std::move(uploads_.extract(found).mapped().cut);
}

std::optional<HttpError> UploadPool::verdict(const Upload& upload, Clock::time_point now) const {
    if (now - upload.started > pace_.deadline) {
        return HttpError{408, QStringLiteral("upload_timeout"),
                         QStringLiteral("The upload was not whole within %1 seconds.")
                             .arg(pace_.deadline.count())};
    }
    // With the defaults, least is 8192 × 10 = 81920 bytes per window.
    const qint64 least = pace_.minBytesPerSecond * pace_.window.count();
    // Only a completed window is judged, including the one begun at admit: 50000 bytes after 10 s
    // is cut.
    if (now - upload.windowStart >= pace_.window && upload.windowBytes < least) {
        return HttpError{408, QStringLiteral("upload_too_slow"),
                         QStringLiteral("The upload came slower than %1 bytes a second.")
                             .arg(pace_.minBytesPerSecond)};
    }
    return std::nullopt;
}

void UploadPool::enforce(Clock::time_point now) {
    const std::lock_guard lock(mutex_);
    for (auto& [key, upload] : uploads_) {
        if (upload.cut) {
            continue;
        }
        // The verdict is stored, so each entry is judged and its socket shut only once, and leave
        // can report why.
        upload.cut = verdict(upload, now);
        if (upload.cut) {
            // The library sees the connection end and ends the request.
            if (upload.fd >= 0) {
                ::shutdown(upload.fd, SHUT_RDWR);
            }
        } else if (now - upload.windowStart >= pace_.window) {
            // A window that has passed restarts from now, so windows are measured from the tick
            // that checks them.
            upload.windowStart = now;
            upload.windowBytes = 0;
        }
    }
}

int UploadPool::uploading() const {
    const std::lock_guard lock(mutex_);
    return static_cast<int>(uploads_.size());
}

}  // namespace dw::server
