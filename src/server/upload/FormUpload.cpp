/*
 * Implements FormReceiver for MultipartParser. partBegins either opens a new exclusive file for a
 * "file" part or starts collecting an option field. partData writes file bytes or appends field
 * bytes, and partEnds closes the file or stores the trimmed field. A refusal records an HttpError
 * and returns false, which stops the parser. A deck is recorded as soon as its file opens, so
 * decks() also lists one whose upload was cut short.
 */
#include "server/upload/FormUpload.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>

#include <QFile>

#include "job/PictureOptions.h"
#include "server/upload/UploadName.h"

namespace dw::server {

FormUpload::FormUpload(QString folder, qint64 maxBytes, int maxFiles, bool takesCallback)
    : folder_(std::move(folder)),
      maxBytes_(maxBytes),
      maxFiles_(maxFiles),
      takesCallback_(takesCallback) {}

// Only the latest error is kept, but the parser stops at the first false, so it is the first one
// in practice.
bool FormUpload::refuse(HttpError error) {
    error_ = std::move(error);
    file_.reset();
    return false;
}

bool FormUpload::partBegins(const FormPart& part) {
    const QString name =
        QString::fromUtf8(part.name.data(), static_cast<qsizetype>(part.name.size()));
    if (name == QStringLiteral("file")) {
        // decks_ counts every file part begun, so with maxFiles_ 3 the fourth is refused before
        // any file is made.
        if (static_cast<int>(decks_.size()) >= maxFiles_) {
            return refuse(
                {413, QStringLiteral("too_many_files"),
                 QStringLiteral("A request may hold at most %1 presentations.").arg(maxFiles_)});
        }
        UploadedDeck deck;
        // The client's name is used only for display. The stored path uses the 1-based deck index,
        // so the second deck goes to folder_/upload-2 followed by storedExtension's result.
        deck.name = sanitisedUploadName(part.hasFilename ? part.filename : std::string());
        // Only a number of the service's own and an extension from a fixed list.
        deck.path = QStringLiteral("%1/upload-%2%3")
                        .arg(folder_)
                        .arg(decks_.size() + 1)
                        .arg(storedExtension(deck.name));
        // O_EXCL and O_NOFOLLOW make open fail instead of reusing or following anything already at
        // that path; 0600 limits the file to this user.
        file_ = UniqueFd(::open(QFile::encodeName(deck.path).constData(),
                                O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (!file_.valid()) {
            return refuse({500, QStringLiteral("storage_failed"),
                           QStringLiteral("The upload could not be stored: %1.")
                               .arg(QString::fromLocal8Bit(std::strerror(errno)))});
        }
        decks_.push_back(std::move(deck));
        return true;
    }
    // Any other field must be a picture option, or "callback" when takesCallback_ is set; the
    // message cuts the name to 64 characters.
    if (!isPictureOption(name) && !(takesCallback_ && name == QStringLiteral("callback"))) {
        return refuse({400, QStringLiteral("unknown_field"),
                       QStringLiteral("The form field \"%1\" is not known; the fields are file, "
                                      "mode, slide, slides, direction, format, quality, width, "
                                      "height, dpi and skip-hidden.")
                           .arg(name.left(64))});
    }
    // fields_ holds every earlier field, because a field is added in partEnds before the next part
    // begins.
    for (const auto& field : fields_) {
        if (field.first == name) {
            return refuse({400, QStringLiteral("repeated_field"),
                           QStringLiteral("The form field \"%1\" is given twice.").arg(name)});
        }
    }
    fieldName_ = name;
    fieldValue_.clear();
    inField_ = true;
    return true;
}

// Without a field or an open file, the bytes are dropped.
bool FormUpload::partData(std::string_view bytes) {
    if (inField_) {
        // Raw bytes are counted before trimming: with kMaxFieldBytes 1024, a 1000-byte value
        // followed by a 30-byte chunk is refused.
        if (fieldValue_.size() + static_cast<qsizetype>(bytes.size()) > kMaxFieldBytes) {
            return refuse({400, QStringLiteral("bad_option"),
                           QStringLiteral("The value of \"%1\" is too long.").arg(fieldName_)});
        }
        fieldValue_.append(bytes.data(), static_cast<qsizetype>(bytes.size()));
        return true;
    }
    if (!file_.valid()) {
        return true;
    }
    // total_ covers all decks of the request and is checked before the write, so the chunk that
    // crosses maxBytes_ is never written. The message uses integer MiB, so a limit of 10 MiB reads
    // "10 MB".
    total_ += static_cast<qint64>(bytes.size());
    if (total_ > maxBytes_) {
        return refuse({413, QStringLiteral("too_large"),
                       QStringLiteral("The files of a request may have at most %1 MB together.")
                           .arg(maxBytes_ / (1024 * 1024))});
    }
    decks_.back().bytes += static_cast<qint64>(bytes.size());
    const char* at = bytes.data();
    std::size_t left = bytes.size();
    // write may take only part of the chunk, so this loops until it is all written and retries on
    // EINTR; a zero or other negative return ends the upload with 500.
    while (left > 0) {
        const ssize_t n = ::write(file_.get(), at, left);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return refuse({500, QStringLiteral("storage_failed"),
                           QStringLiteral("The upload could not be stored: %1.")
                               .arg(QString::fromLocal8Bit(std::strerror(errno)))});
        }
        at += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

bool FormUpload::partEnds() {
    if (inField_) {
        // The value is decoded as UTF-8 and trimmed of surrounding whitespace before it is kept.
        fields_.emplace_back(fieldName_, QString::fromUtf8(fieldValue_).trimmed());
        inField_ = false;
        return true;
    }
    // release hands the descriptor to close, so file_ no longer owns it; a close error is answered
    // like a failed write.
    if (file_.valid() && ::close(file_.release()) != 0) {
        return refuse({500, QStringLiteral("storage_failed"),
                       QStringLiteral("The upload could not be stored: %1.")
                           .arg(QString::fromLocal8Bit(std::strerror(errno)))});
    }
    return true;
}

}  // namespace dw::server
