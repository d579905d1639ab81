#pragma once

#include "conversion/presentation/PresentationApp.h"

namespace dw::cli {

// The presentation applications of a run, counting for its progress line how many slides the
// run takes from each presentation once it is open (those it wants of all it has).
class CountedApps : public PresentationAppFactory {
  public:
    explicit CountedApps(PresentationAppFactory& apps) : apps_(apps) {}

    std::unique_ptr<PresentationApp> create(const QString& className) override;
    std::unique_ptr<PresentationApp> attach(const QString& className) override;

    // The presentation being converted has ended; one that never opened counts with none.
    void fileEnded();

    long slidesKnown() const { return slidesKnown_; }
    int filesCounted() const { return filesCounted_; }

  private:
    friend class CountingApp;
    void opened(long slides);

    PresentationAppFactory& apps_;
    long slidesKnown_ = 0;
    int filesCounted_ = 0;
    bool currentCounted_ = false;
};

}  // namespace dw::cli
