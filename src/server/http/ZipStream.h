#pragma once

#include <memory>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include "util/UniqueFd.h"

namespace dw::server {

// A ZIP archive of pictures already on disk, made as it is sent: its entries are stored as
// they are (pictures do not compress), so the whole layout, and with it the archive's size,
// is known before the first byte goes out, and no more than one read's worth of it is ever in
// memory. Names are UTF-8 (and marked so). Archives past 4 GiB or 65,535 entries (ZIP64) are
// not made.
class ZipStream {
  public:
    struct Entry {
        QString name;  // the name inside the archive
        QString path;  // the file on disk
    };

    // Reads every file once for its checksum. Nothing, with the reason, when a file cannot be
    // read or the archive would be too large.
    static std::unique_ptr<ZipStream> make(const std::vector<Entry>& entries, QString* error);

    quint64 size() const { return size_; }

    // Copies up to max bytes of the archive from position pos into out: how many, 0 at the
    // end, -1 when a file can no longer be read.
    qint64 read(quint64 pos, char* out, std::size_t max);

  private:
    struct Segment {
        quint64 start = 0;
        quint64 length = 0;
        QByteArray bytes;  // header bytes; empty for a file's contents
        QString path;      // the file whose contents these are
    };

    ZipStream() = default;
    // Appends a segment of length bytes: header bytes, or path's contents.
    void add(QByteArray bytes, quint64 length, const QString& path);

    std::vector<Segment> segments_;
    quint64 size_ = 0;
    std::size_t current_ = 0;
    QString openPath_;
    UniqueFd open_;
};

}  // namespace dw::server
