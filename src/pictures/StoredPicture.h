#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

namespace dw {

// A slide picture kept in memory until it is stitched, packed losslessly: slides are mostly
// flat colour, so a deck's pictures take a small fraction of the canvas they end up in and
// the stitching peak stays close to the canvas alone.
class StoredPicture {
  public:
    StoredPicture() = default;
    explicit StoredPicture(const QImage& picture);
    // A picture known by its size alone, for stitching that fails before any pixel is needed.
    static StoredPicture placeholder(QSize size);

    bool isNull() const { return size_.isEmpty(); }
    QSize size() const { return size_; }
    qsizetype packedBytes() const { return packed_.size(); }

    // The pixels again, as Format_RGB32 (a null image when unpacking fails).
    QImage unpack() const;
    void release();

  private:
    QSize size_;
    QByteArray packed_;
};

}  // namespace dw
