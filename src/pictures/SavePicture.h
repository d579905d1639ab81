#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QString>
#include <QtGlobal>

namespace dw {

// The kind of picture files a run writes: JPEG, as the window always does, or PNG.
enum class PictureFormat { Jpeg, Png };

// "jpg" or "png": what a picture's file name ends in (after the dot).
QString pictureExtension(PictureFormat format);

// The largest side a (stitched) picture of the format may have.
int maxPictureSide(PictureFormat format);

// Whether a picture of that size can be written in the format: no side past its limit, and
// for PNG not more pixels than it holds.
bool pictureSizeAllowed(PictureFormat format, qint64 width, qint64 height);
// Why a picture of that size cannot be written in the format, to follow the failure: "66000 ×
// 10 pixels; a JPG picture has at most 65500 pixels a side"; empty when it can be.
QString pictureSizeProblem(PictureFormat format, qint64 width, qint64 height);

// Writes picture in format (quality counts for JPEG only), with mark kept in the file.
// Throws PictureSaveFailure when it cannot.
void savePicture(const QImage& picture, const QString& fileName, PictureFormat format,
                 quint8 quality, QByteArrayView mark = {});

}  // namespace dw
