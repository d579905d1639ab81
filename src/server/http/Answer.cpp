/*
 * Turns a prepared Answer into a libmicrohttpd response from one of three body sources: a ZIP
 * streamed through a read callback, a file handed over as an open descriptor, or a copied
 * in-memory buffer. json and error build in-memory answers; error adds Retry-After when asked and,
 * for 401, a Bearer challenge. For a ZIP, the stream and folder are moved into a heap ZipReading
 * that the library frees through freeZip. Every response gets nosniff and no-store headers after
 * the answer's own.
 */
#include "server/http/Answer.h"

#include <fcntl.h>
#include <microhttpd.h>
#include <sys/stat.h>

#include <QFile>
#include <QUrl>

#include "util/UniqueFd.h"

namespace dw::server {

namespace {

// What a ZIP answer's reader holds until the library lets go of it.
struct ZipReading {
    std::unique_ptr<ZipStream> zip;
    std::shared_ptr<PrivateFolder> folder;
};

// The library asks for up to max bytes at offset pos. A negative count from the stream aborts the
// response, zero ends it, and any other value is the number of bytes written into buf.
ssize_t readZip(void* cls, uint64_t pos, char* buf, size_t max) {
    const qint64 n = static_cast<ZipReading*>(cls)->zip->read(pos, buf, max);
    if (n < 0) {
        return MHD_CONTENT_READER_END_WITH_ERROR;
    }
    if (n == 0) {
        return MHD_CONTENT_READER_END_OF_STREAM;
    }
    return static_cast<ssize_t>(n);
}

// The library calls this once the response is destroyed. Deleting the ZipReading drops the stream
// and this answer's hold on the folder.
void freeZip(void* cls) {
    delete static_cast<ZipReading*>(cls);
}

}  // namespace

Answer Answer::json(int status, const QByteArray& body) {
    Answer answer;
    answer.status = status;
    answer.contentType = "application/json";
    answer.body = body;
    return answer;
}

Answer Answer::error(const HttpError& error) {
    Answer answer = json(error.status, error.json());
    if (error.retryAfterSeconds > 0) {
        answer.headers.emplace_back("Retry-After", QByteArray::number(error.retryAfterSeconds));
    }
    if (error.status == 401) {
        answer.headers.emplace_back("WWW-Authenticate", "Bearer");
    }
    return answer;
}

// A file's size is read fresh with stat. A file that is gone or cannot be stat'ed counts as 0
// bytes rather than failing.
qint64 Answer::bytes() const {
    if (zip) {
        return static_cast<qint64>(zip->size());
    }
    if (!file.isEmpty()) {
        struct stat info {};
        return ::stat(QFile::encodeName(file).constData(), &info) == 0 ? info.st_size : 0;
    }
    return body.size();
}

void Answer::nameAttachment(const QString& name) {
    QByteArray ascii;
    // Anything outside printable ASCII, and the quote, backslash and percent signs, becomes '_'.
    // So "Café 1.zip" gives filename="Caf_ 1.zip" and filename*=UTF-8''Caf%C3%A9%201.zip.
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        ascii += (u >= 0x20 && u < 0x7f && u != '"' && u != '\\' && u != '%') ? static_cast<char>(u)
                                                                              : '_';
    }
    headers.emplace_back("Content-Disposition", "attachment; filename=\"" + ascii +
                                                    "\"; filename*=UTF-8''" +
                                                    QUrl::toPercentEncoding(name));
}

MHD_Response* Answer::response() {
    MHD_Response* response = nullptr;
    if (zip) {
        const uint64_t size = zip->size();
        // The stream and folder now belong to reading. If the response cannot be made, reading is
        // deleted here, because freeZip will then never run. 64 * 1024 is the block size the
        // library reads in.
        auto* reading = new ZipReading{std::move(zip), std::move(folder)};
        response = MHD_create_response_from_callback(size, 64 * 1024, &readZip, reading, &freeZip);
        if (response == nullptr) {
            delete reading;
        }
    } else if (!file.isEmpty()) {
        // O_NOFOLLOW refuses a symbolic link at the path. On every early return, UniqueFd closes
        // the descriptor.
        UniqueFd fd(::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
        struct stat info {};
        if (!fd.valid() || ::fstat(fd.get(), &info) != 0) {
            return nullptr;
        }
        // The library closes the file when the response goes; an open file outlives the
        // folder it was in.
        response = MHD_create_response_from_fd64(static_cast<uint64_t>(info.st_size), fd.get());
        if (response != nullptr) {
            // The descriptor is released only once the library has taken it; on failure UniqueFd
            // still owns it and closes it.
            fd.release();
        }
    } else {
        // MUST_COPY makes the library keep its own copy, so body need not outlive the response.
        // The const_cast only fits the parameter type; the bytes are read, not written.
        response = MHD_create_response_from_buffer(static_cast<size_t>(body.size()),
                                                   const_cast<char*>(body.constData()),
                                                   MHD_RESPMEM_MUST_COPY);
    }
    if (response == nullptr) {
        return nullptr;
    }
    // An empty contentType, as in a 204 preflight answer, sends no Content-Type header.
    if (!contentType.isEmpty()) {
        MHD_add_response_header(response, "Content-Type", contentType.constData());
    }
    for (const auto& [name, value] : headers) {
        MHD_add_response_header(response, name.constData(), value.constData());
    }
    MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
    MHD_add_response_header(response, "Cache-Control", "no-store");
    return response;
}

}  // namespace dw::server
