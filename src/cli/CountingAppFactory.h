#pragma once

#include <atomic>

#include "conversion/presentation/PresentationApp.h"

namespace dw::cli {

// Passes every call through and counts the slides rendered, for the progress line.
class CountingAppFactory : public PresentationAppFactory {
  public:
    CountingAppFactory(PresentationAppFactory& inner, std::atomic<long>& slides)
        : inner_(inner), slides_(slides) {}

    std::unique_ptr<PresentationApp> create(const QString& className) override;
    std::unique_ptr<PresentationApp> attach(const QString& className) override;

  private:
    PresentationAppFactory& inner_;
    std::atomic<long>& slides_;
};

}  // namespace dw::cli
