#pragma once

#include <functional>
#include <memory>

#include <QObject>

namespace dw {

class Dialogs;
class FailureSink;
class FileList;

// Folder scans that fill a list without holding up the window: each runs on a thread of its
// own, one after the other in the order they were started. The files a scan finds are added to
// the list on the window's thread as they are found, in order; what it cannot list is shown
// there as the "Application Error" box, the scan waiting for OK as it would in the window.
class BackgroundScans : public QObject {
    Q_OBJECT

  public:
    // What a scan does: walk and append to found, report to failures. Runs on another thread:
    // it must own, or share safely, what it uses.
    using Scan = std::function<void(FileList& found, FailureSink& failures)>;

    BackgroundScans(FileList& list, Dialogs& dialogs, QObject* parent = nullptr);
    // Waits for the scan going; nothing it finds after this is added or reported.
    ~BackgroundScans() override;

    // Queues scan; done runs on the window's thread after the scan's last file was added.
    void start(Scan scan, std::function<void()> done = {});

    // No scan running or queued.
    bool idle() const { return pending_ == 0; }

  private:
    struct Shared;
    FileList& list_;
    Dialogs& dialogs_;
    std::shared_ptr<Shared> shared_;
    int pending_ = 0;
};

}  // namespace dw
