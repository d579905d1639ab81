#pragma once

#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

namespace dw {

class PresentationApp;
class PresentationAppFactory;

// The first slide of a presentation as a small picture: the window's look at the deck selected
// in its list. Rendered at that size by the helpers the runs use (a warm one when there is
// one), on a thread of its own, one deck at a time: while one renders, only the latest request
// waits. Kept by the digest of the deck's bytes, so a deck seen before, under any name, comes
// at once and a deck changed since is rendered again.
//
// A run is never held up: while it converts (pause() to resume()) nothing is rendered, a
// preview under way is ended, and the latest request waits for the run's end.
class SlidePreviews : public QObject {
    Q_OBJECT

  public:
    SlidePreviews(PresentationAppFactory& apps, QSize size);
    // Ends a preview under way and waits for the thread.
    ~SlidePreviews() override;
    SlidePreviews(const SlidePreviews&) = delete;
    SlidePreviews& operator=(const SlidePreviews&) = delete;

    // The first slide of path is wanted: ready() or failed() follows, once.
    void request(const QString& path);
    void pause();
    void resume();

    // Previews rendered by a helper so far (the others came from the cache).
    int rendered() const;

  Q_SIGNALS:
    void ready(const QString& path, const QImage& image);
    void failed(const QString& path, const QString& why);

  private:
    using Clock = std::chrono::steady_clock;
    void work();
    // The picture of path: from the cache, or rendered (unlocked meanwhile).
    QImage preview(const QString& path, std::unique_lock<std::mutex>& lock);
    QImage render(const QString& path, int descriptor, std::unique_lock<std::mutex>& lock);
    const QImage* cached(const QByteArray& digest);
    void keep(const QByteArray& digest, const QImage& image);

    PresentationAppFactory& apps_;
    const QSize size_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<QString> wanted_;
    bool paused_ = false;
    bool stopping_ = false;
    PresentationApp* inFlight_ = nullptr;  // the application rendering now
    QString inFlightPath_;
    Clock::time_point inFlightSince_;
    std::list<std::pair<QByteArray, QImage>> cache_;  // the most recently used first
    int rendered_ = 0;
    std::thread thread_;
};

}  // namespace dw
