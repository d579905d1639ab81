#pragma once

#include <atomic>
#include <memory>

#include <QImage>
#include <QObject>
#include <QSize>
#include <QStringList>
#include <QThreadPool>

namespace dw {

// Small pictures of the pictures a run wrote, read off the window's thread, each as it is
// ready, in order. A new load() drops what an earlier one had not delivered yet.
class PictureThumbnails : public QObject {
    Q_OBJECT

  public:
    explicit PictureThumbnails(QSize box, QObject* parent = nullptr);
    // Drops what is under way and waits for the reading thread.
    ~PictureThumbnails() override;

    void load(const QStringList& files);

  Q_SIGNALS:
    void thumbnail(const QString& file, const QImage& image);

  private:
    const QSize box_;
    std::shared_ptr<std::atomic<int>> generation_ = std::make_shared<std::atomic<int>>(0);
    QThreadPool reader_;
};

// The picture in file read at a size that fits box (its proportions kept); null when it
// cannot be read.
QImage readThumbnail(const QString& file, QSize box);

}  // namespace dw
