/*
 * Wraps every application the inner factory creates or attaches so that each exported slide adds
 * one to a shared atomic counter and then calls an optional callback. All other calls shown pass
 * straight to the wrapped application.
 */
#include "cli/CountingAppFactory.h"

namespace dw::cli {

namespace {

class CountingApp : public PresentationApp {
  public:
    CountingApp(std::unique_ptr<PresentationApp> inner, std::atomic<long>& slides,
                const std::function<void()>& onSlide)
        : inner_(std::move(inner)), slides_(slides), onSlide_(onSlide) {}

    void setVisible(bool visible) override { inner_->setVisible(visible); }
    void open(const QString& path) override { inner_->open(path); }
    qint32 slideCount() override { return inner_->slideCount(); }
    QImage exportSlide(qint16 index) override {
        // The count rises only after the export returns, so an export that throws is not counted.
        QImage picture = inner_->exportSlide(index);
        ++slides_;
        if (onSlide_) {
            onSlide_();
        }
        return picture;
    }
    void close() override { inner_->close(); }
    void quit() override { inner_->quit(); }
    QString defaultProperty() override { return inner_->defaultProperty(); }

  private:
    std::unique_ptr<PresentationApp> inner_;
    std::atomic<long>& slides_;
    // Held by reference, so the function given to the constructor must outlive every application
    // made with it.
    const std::function<void()>& onSlide_;
};

}  // namespace

std::unique_ptr<PresentationApp> CountingAppFactory::create(const QString& className) {
    return std::make_unique<CountingApp>(inner_.create(className), slides_, onSlide_);
}

std::unique_ptr<PresentationApp> CountingAppFactory::attach(const QString& className) {
    return std::make_unique<CountingApp>(inner_.attach(className), slides_, onSlide_);
}

}  // namespace dw::cli
