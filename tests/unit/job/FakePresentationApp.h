#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include <QImage>
#include <QStringList>

#include "helpers/PresentationApp.h"

namespace dw::test {

// An in-process stand-in for the presentation application: decks are registered by path,
// every call is logged, and slide n is painted in slideColour(n) so a picture tells which
// slide it shows. Applications may be used from several threads (the render scheduler's
// helpers); register decks before a run starts.
struct FakeDeck {
    QList<QSize> slides;
    bool failOpen = false;
    std::set<int> failExport;
    // The application dies with the presentation while exporting these slides.
    std::set<int> loseOnExport;
    // Opens that succeed before every further open fails; -1: no limit.
    int opensAllowed = -1;
    // Called (on the helper's thread) as an open of it begins: a test may hold it there.
    std::function<void()> beforeOpen;
    // Called (on the helper's thread) as each slide's export begins: a test may hold it there.
    std::function<void(int slide)> beforeExport;
    // The font family slide n's text asks for, and the families that draw it.
    std::map<int, FontMapping> slideFonts;
    bool fontsUntracked = false;  // the application cannot tell which fonts drew it
};

QRgb slideColour(int n);

class FakeApps : public PresentationAppFactory {
  public:
    std::map<QString, FakeDeck> decks;
    bool failCreate = false;
    QString runningDefaultProperty;  // non-empty: attach finds a running instance

    std::unique_ptr<PresentationApp> create(const QString& className) override;
    std::unique_ptr<PresentationApp> attach(const QString& className) override;

    // A deck of count slides of one size.
    void addDeck(const QString& path, int count, QSize size = QSize(96, 54));

    // Whether one more open of path may succeed (counts it).
    bool mayOpen(const QString& path);
    // Starts counting opens afresh.
    void forgetOpens() {
        const std::lock_guard lock(logMutex_);
        opens_.clear();
    }

    void record(const QString& call) {
        const std::lock_guard lock(logMutex_);
        log_ << call;
    }
    // Every call so far (helpers may still be handing applications back after a run).
    QStringList log() const {
        const std::lock_guard lock(logMutex_);
        return log_;
    }
    void clearLog() {
        const std::lock_guard lock(logMutex_);
        log_.clear();
    }

  private:
    mutable std::mutex logMutex_;
    QStringList log_;
    std::map<QString, int> opens_;
};

}  // namespace dw::test
