#include "app/preview/SlidePreviews.h"

#include "helpers/DeckSnapshot.h"
#include "helpers/PresentationApp.h"
#include "pictures/DeckIdentity.h"
#include "report/Failure.h"

namespace dw {

namespace {

constexpr std::size_t kCacheSize = 100;  // about 17 MB at 240 x 180
// A preview that takes longer than this gives way to one asked for since (a deck that takes
// long to open is worth its time, one that hangs the helper is not).
constexpr std::chrono::seconds kGivesWayAfter{3};

// Thrown inside the thread: the preview was ended to make way (a run, a newer request).
struct MadeWay {};

}  // namespace

SlidePreviews::SlidePreviews(PresentationAppFactory& apps, QSize size)
    : apps_(apps), size_(size), thread_([this] { work(); }) {}

SlidePreviews::~SlidePreviews() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        if (inFlight_ != nullptr) {
            inFlight_->abort();
        }
    }
    wake_.notify_all();
    thread_.join();
}

void SlidePreviews::request(const QString& path) {
    {
        const std::lock_guard lock(mutex_);
        wanted_ = path;
        if (inFlight_ != nullptr && inFlightPath_ != path &&
            Clock::now() - inFlightSince_ > kGivesWayAfter) {
            inFlight_->abort();
        }
    }
    wake_.notify_all();
}

void SlidePreviews::pause() {
    const std::lock_guard lock(mutex_);
    paused_ = true;
    if (inFlight_ != nullptr) {
        inFlight_->abort();  // its helper ends; the run starts its own
    }
}

void SlidePreviews::resume() {
    {
        const std::lock_guard lock(mutex_);
        paused_ = false;
    }
    wake_.notify_all();
}

int SlidePreviews::rendered() const {
    const std::lock_guard lock(mutex_);
    return rendered_;
}

void SlidePreviews::work() {
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [&] { return stopping_ || (wanted_ && !paused_); });
        if (stopping_) {
            return;
        }
        const QString path = *std::exchange(wanted_, std::nullopt);
        try {
            const QImage image = preview(path, lock);
            QMetaObject::invokeMethod(
                this, [this, path, image] { Q_EMIT ready(path, image); }, Qt::QueuedConnection);
        } catch (const MadeWay&) {
            if (!wanted_ && !stopping_) {
                wanted_ = path;  // still wanted after the run, unless another one is
            }
        } catch (const Failure& failure) {
            const QString why = failure.description();
            QMetaObject::invokeMethod(
                this, [this, path, why] { Q_EMIT failed(path, why); }, Qt::QueuedConnection);
        }
    }
}

QImage SlidePreviews::preview(const QString& path, std::unique_lock<std::mutex>& lock) {
    lock.unlock();
    // The digest is of the bytes the helper is handed: the same file, whatever becomes of the
    // path meanwhile.
    const DeckSnapshot deck(path);
    const DeckIdentity identity = DeckIdentity::ofDescriptor(deck.descriptor());
    lock.lock();
    if (!identity.known()) {
        throw Failure(QStringLiteral("The file cannot be read."));
    }
    if (const QImage* image = cached(identity.digest)) {
        return *image;
    }
    QImage image = render(path, deck.descriptor(), lock);
    keep(identity.digest, image);
    ++rendered_;
    return image;
}

QImage SlidePreviews::render(const QString& path, int descriptor,
                             std::unique_lock<std::mutex>& lock) {
    lock.unlock();
    std::unique_ptr<PresentationApp> app = apps_.create(kPresentationClassName);
    lock.lock();
    if (paused_ || stopping_) {
        lock.unlock();
        app->quit();  // back to the pool, warm, for the run
        lock.lock();
        throw MadeWay{};
    }
    inFlight_ = app.get();
    inFlightPath_ = path;
    inFlightSince_ = Clock::now();
    lock.unlock();
    QImage image;
    std::optional<Failure> failure;
    try {
        app->openFrom(path, descriptor);
        image = app->exportSlideAtSize(1, size_);
    } catch (const Failure& f) {
        failure = f;
    }
    try {
        if (app->hasPresentation()) {
            app->close();
        }
        app->quit();  // back to the pool, warm
    } catch (...) {
        // The application goes either way.
    }
    app.reset();
    lock.lock();
    inFlight_ = nullptr;
    const bool madeWay = failure && (paused_ || stopping_ || (wanted_ && *wanted_ != path));
    if (madeWay) {
        throw MadeWay{};
    }
    if (failure) {
        throw *failure;
    }
    return image;
}

const QImage* SlidePreviews::cached(const QByteArray& digest) {
    for (auto it = cache_.begin(); it != cache_.end(); ++it) {
        if (it->first == digest) {
            cache_.splice(cache_.begin(), cache_, it);
            return &cache_.front().second;
        }
    }
    return nullptr;
}

void SlidePreviews::keep(const QByteArray& digest, const QImage& image) {
    cache_.emplace_front(digest, image);
    if (cache_.size() > kCacheSize) {
        cache_.pop_back();
    }
}

}  // namespace dw
