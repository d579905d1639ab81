#pragma once

#include <memory>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>

#include "server/http/HttpError.h"
#include "server/http/ZipStream.h"
#include "server/store/PrivateFolder.h"

struct MHD_Response;

namespace dw::server {

// A whole answer, made ready off the HTTP thread: a status with a body in memory, one picture
// file, or a ZIP of pictures; turned into the HTTP library's response on its thread.
struct Answer {
    int status = 200;
    QByteArray contentType;
    QByteArray body;
    QString file;                    // one picture, sent from disk
    std::unique_ptr<ZipStream> zip;  // pictures, sent from disk as one archive
    std::vector<std::pair<QByteArray, QByteArray>> headers;
    // What the files sent live in: kept until the last byte is out.
    std::shared_ptr<PrivateFolder> folder;

    static Answer json(int status, const QByteArray& body);
    static Answer error(const HttpError& error);
    // The bytes of its body (its file's size, the ZIP's).
    qint64 bytes() const;
    // "attachment" with the name in plain ASCII and in full (RFC 6266).
    void nameAttachment(const QString& name);

    // The library's response (null when a file can no longer be opened); the answer's zip and
    // folder move into it.
    MHD_Response* response();
};

}  // namespace dw::server
