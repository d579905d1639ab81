#include "conversion/AppSession.h"

#include <algorithm>
#include <limits>

#include "report/Failure.h"
#include "report/StepTrap.h"

namespace dw {

namespace {

constexpr int kErrObjectNotSet = 91;

}  // namespace

AppSession::~AppSession() {
    if (!app_) {
        return;
    }
    try {
        if (open_) {
            app_->close();
        }
        if (!quit_) {
            app_->quit();
        }
    } catch (...) {
        // Best effort: the helper is recycled either way.
    }
}

PresentationApp& AppSession::app() {
    if (!app_) {
        throw Failure(QStringLiteral("The presentation application is not available."),
                      kErrObjectNotSet);
    }
    return *app_;
}

void AppSession::requireOpen() const {
    if (!open_) {
        throw Failure(QStringLiteral("No presentation is open."), kErrObjectNotSet);
    }
}

void AppSession::create() {
    app_ = apps_.create(kPresentationClassName);
    quit_ = false;
}

void AppSession::setVisible() {
    app().setVisible(true);
}

void AppSession::open(const QString& path) {
    app().open(path);
    open_ = true;
}

qint32 AppSession::slideCount() {
    requireOpen();
    return app().slideCount();
}

qint16 AppSession::slideCount16() {
    const qint32 count = slideCount();
    if (count > std::numeric_limits<qint16>::max() || count < std::numeric_limits<qint16>::min()) {
        throw Failure(QStringLiteral("Overflow"), kErrOverflow);
    }
    return static_cast<qint16>(count);
}

std::vector<int> AppSession::wantedSlides(qint32 count) {
    std::vector<int> wanted;
    for (qint32 n = 1; n <= std::min<qint32>(count, std::numeric_limits<qint16>::max()); ++n) {
        if (wantsSlide(static_cast<qint16>(n))) {
            wanted.push_back(static_cast<int>(n));
        }
    }
    return wanted;
}

QImage AppSession::exportSlide(qint16 n) {
    requireOpen();
    return app().exportSlide(n);
}

QSize AppSession::slideSize(qint16 n) {
    requireOpen();
    return app().slideSize(n);
}

void AppSession::close() {
    requireOpen();
    app().close();
    open_ = false;
}

void AppSession::quit() {
    quit_ = true;
    app().quit();
}

void AppSession::dropApplication() {
    if (app_ && !quit_) {
        // Dropped without a quit: it still goes back whole.
        try {
            app_->quit();
        } catch (...) {
        }
    }
    app_.reset();
    open_ = false;
}

void openPresentation(StepTrap& trap, AppSession& session, const QString& sourcePath) {
    trap.step(118, [&] { session.create(); });
    trap.step(120, [&] { session.setVisible(); });
    trap.step(122, [&] { session.open(sourcePath); });
}

}  // namespace dw
