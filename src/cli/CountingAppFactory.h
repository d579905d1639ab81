#pragma once

#include <atomic>
#include <functional>

#include "conversion/presentation/PresentationApp.h"

namespace dw::cli {

// Passes every call through and counts the slides rendered, calling onSlide after each, so
// the progress line moves within a long presentation too.
class CountingAppFactory : public PresentationAppFactory {
  public:
    CountingAppFactory(PresentationAppFactory& inner, std::atomic<long>& slides,
                       std::function<void()> onSlide = {})
        : inner_(inner), slides_(slides), onSlide_(std::move(onSlide)) {}

    std::unique_ptr<PresentationApp> create(const QString& className) override;
    std::unique_ptr<PresentationApp> attach(const QString& className) override;

  private:
    PresentationAppFactory& inner_;
    std::atomic<long>& slides_;
    std::function<void()> onSlide_;
};

}  // namespace dw::cli
