#include "filelist/BackgroundScans.h"

#include <QMetaObject>
#include <QStringList>
#include <QThreadPool>

#include "filelist/FileList.h"
#include "report/ErrorReport.h"
#include "report/FailureSink.h"
#include "util/OwnerThreadCalls.h"

namespace dw {

namespace {

// The list as a scan on another thread sees it: every file found goes to the window's thread
// in order, a batch at a time so that a large folder costs few wake-ups there.
class ForwardingList : public FileList {
  public:
    using Deliver = std::function<void(QStringList)>;
    explicit ForwardingList(Deliver deliver) : deliver_(std::move(deliver)) {}
    ~ForwardingList() override { flush(); }

    void addToList(const QString& path) override {
        batch_ << path;
        if (batch_.size() >= kBatch) {
            flush();
        }
    }
    void flush() {
        if (!batch_.isEmpty()) {
            deliver_(std::exchange(batch_, {}));
        }
    }
    // A scan only adds.
    bool isInList(const QString&) const override { return false; }
    int listCount() const override { return 0; }
    QString listPathAt(int) const override { return {}; }
    void removeAt(int) override {}
    void removeAll() override {}

  private:
    static constexpr qsizetype kBatch = 64;
    Deliver deliver_;
    QStringList batch_;
};

// Failures go to the window's thread as boxes; the scan waits for each.
class ForwardingFailures : public FailureSink {
  public:
    ForwardingFailures(OwnerThreadCalls& calls, Dialogs& dialogs, ForwardingList& found)
        : calls_(calls), dialogs_(dialogs), found_(found) {}
    void report(const StepFailure& failure) override {
        found_.flush();  // what was found before it shows before the box
        Dialogs* dialogs = &dialogs_;
        calls_.call([dialogs, failure] {
            reportApplicationError(*dialogs, failure.location, failure.step, failure.description);
        });
    }

  private:
    OwnerThreadCalls& calls_;
    Dialogs& dialogs_;
    ForwardingList& found_;
};

}  // namespace

struct BackgroundScans::Shared {
    explicit Shared(QObject* owner) : calls(owner) { pool.setMaxThreadCount(1); }
    OwnerThreadCalls calls;
    QThreadPool pool;
};

BackgroundScans::BackgroundScans(FileList& list, Dialogs& dialogs, QObject* parent)
    : QObject(parent), list_(list), dialogs_(dialogs), shared_(std::make_shared<Shared>(this)) {}

BackgroundScans::~BackgroundScans() {
    shared_->calls.stopAll();
    shared_->pool.waitForDone();
}

void BackgroundScans::start(Scan scan, std::function<void()> done) {
    ++pending_;
    Shared* shared = shared_.get();
    shared_->pool.start([this, shared, scan = std::move(scan), done = std::move(done)] {
        {
            ForwardingList found([this, shared](QStringList paths) {
                // Added on the window's thread; dropped once the scans are gone.
                shared->calls.call([this, paths] {
                    for (const QString& path : paths) {
                        list_.addToList(path);
                    }
                });
            });
            ForwardingFailures failures(shared->calls, dialogs_, found);
            scan(found, failures);
        }
        shared->calls.call([this, done] {
            if (done) {
                done();
            }
            --pending_;
        });
    });
}

}  // namespace dw
