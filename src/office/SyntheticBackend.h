#pragma once

#include <optional>

#include "office/OfficeBackend.h"
#include "office/SyntheticDeck.h"

namespace dw::office {

// Serves decks described by SyntheticDeck files: flat-coloured slides as raw pixels, and the
// failures, crashes, hangs and delays the description asks for.
class SyntheticBackend : public OfficeBackend {
  public:
    HelperIntroduction introduction() const override {
        return {"Synthetic Presentation Application", {{"render", "synthetic"}}};
    }
    void open(const std::string& path) override;
    bool isOpen() const override { return deck_.has_value(); }
    std::int64_t count() override { return deck_->slides; }
    SlideExtent extent(std::int64_t slide) override;
    SlideExtent proportions(std::int64_t slide) override { return extent(slide); }
    RenderedSlide render(std::int64_t slide, SlideExtent size) override;
    std::vector<std::int64_t> hiddenSlides() override;
    void close() override { deck_.reset(); }

  private:
    std::optional<SyntheticDeck> deck_;
};

}  // namespace dw::office
