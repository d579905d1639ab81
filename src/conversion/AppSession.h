#pragma once

#include <memory>
#include <vector>

#include <QImage>
#include <QString>
#include <QtGlobal>

#include "conversion/presentation/PresentationApp.h"

namespace dw {

class StepTrap;

// The application and presentation references of one conversion call. A step that needs
// an application that could not be created, or a presentation that did not open, fails with
// a description of its own, so each such step is reported in turn as the trap expects.
// Whatever happened, the destructor hands the application back.
class AppSession {
  public:
    explicit AppSession(PresentationAppFactory& apps) : apps_(apps) {}
    ~AppSession();
    AppSession(const AppSession&) = delete;
    AppSession& operator=(const AppSession&) = delete;

    void create();
    void setVisible();
    void open(const QString& path);
    // Slides.Count as a 16-bit number.
    qint16 slideCount16();
    qint32 slideCount();
    QImage exportSlide(qint16 n);
    QSize slideSize(qint16 n);
    // Whether the conversion asked for slide n (see PresentationApp::wantsSlide).
    bool wantsSlide(qint16 n) { return !app_ || app_->wantsSlide(n); }
    // The slides of 1 to count (at most 32767) that the conversion asked for, ascending.
    std::vector<int> wantedSlides(qint32 count);
    // The presentation was lost for good: the conversion of this file ends.
    bool givenUp() const { return app_ && app_->givenUp(); }
    void close();
    void quit();
    void dropApplication();
    void dropPresentation() { open_ = false; }

  private:
    PresentationApp& app();
    void requireOpen() const;

    PresentationAppFactory& apps_;
    std::unique_ptr<PresentationApp> app_;
    bool open_ = false;
    bool quit_ = false;
};

// Steps 118 to 122 of every conversion procedure: create the application, make it visible,
// open the presentation, each reported on its own when it fails.
void openPresentation(StepTrap& trap, AppSession& session, const QString& sourcePath);

}  // namespace dw
