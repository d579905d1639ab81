/*
 * Wraps every application the inner factory creates or attaches so that, when a presentation
 * opens, the slides it wants are counted into this factory's totals for a progress line. Each
 * wrapper passes calls straight on and reports the count through the private opened(). The totals
 * are per file: opened() counts a file once, and fileEnded() must follow each file to count one
 * that never opened and to clear the flag for the next.
 */
#include "cli/CountedApps.h"

namespace dw::cli {

// One application, passing every call on and counting its presentation's slides once open.
class CountingApp : public PresentationApp {
  public:
    CountingApp(std::unique_ptr<PresentationApp> app, CountedApps& tally)
        : app_(std::move(app)), tally_(tally) {}

    void setVisible(bool visible) override { app_->setVisible(visible); }
    void open(const QString& path) override {
        app_->open(path);
        // A failure in counting after a successful open is swallowed, so open() itself still
        // succeeds.
        try {
            const qint32 count = app_->slideCount();
            long wanted = 0;
            // wantsSlide takes a qint16, so numbering stops at 32767: a deck reporting 40000
            // slides is counted over 1 to 32767 only.
            for (qint32 n = 1; n <= count && n <= 32767; ++n) {
                wanted += app_->wantsSlide(static_cast<qint16>(n)) ? 1 : 0;
            }
            tally_.opened(wanted);
        } catch (...) {
            // Uncounted: the conversion meets the same failure and reports it.
        }
    }
    qint32 slideCount() override { return app_->slideCount(); }
    QImage exportSlide(qint16 index) override { return app_->exportSlide(index); }
    QSize slideSize(qint16 index) override { return app_->slideSize(index); }
    QImage exportSlideAtSize(qint16 index, QSize size) override {
        return app_->exportSlideAtSize(index, size);
    }
    QList<qint32> hiddenSlides() override { return app_->hiddenSlides(); }
    bool wantsSlide(qint16 n) override { return app_->wantsSlide(n); }
    void close() override { app_->close(); }
    void quit() override { app_->quit(); }
    QString defaultProperty() override { return app_->defaultProperty(); }
    bool hasPresentation() const override { return app_->hasPresentation(); }
    bool givenUp() const override { return app_->givenUp(); }

  private:
    std::unique_ptr<PresentationApp> app_;
    CountedApps& tally_;
};

std::unique_ptr<PresentationApp> CountedApps::create(const QString& className) {
    return std::make_unique<CountingApp>(apps_.create(className), *this);
}

std::unique_ptr<PresentationApp> CountedApps::attach(const QString& className) {
    return std::make_unique<CountingApp>(apps_.attach(className), *this);
}

// Only the first open before fileEnded() adds: a second open of the same file adds neither slides
// nor a file.
void CountedApps::opened(long slides) {
    if (!currentCounted_) {
        slidesKnown_ += slides;
        ++filesCounted_;
        currentCounted_ = true;
    }
}

// A file with no successful open still advances filesCounted_, with zero slides.
void CountedApps::fileEnded() {
    if (!currentCounted_) {
        ++filesCounted_;
    }
    currentCounted_ = false;
}

}  // namespace dw::cli
