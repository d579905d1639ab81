#pragma once

#include <optional>

#include "office/OfficeBackend.h"
#include "office/SyntheticDeck.h"
#include "office/SyntheticFate.h"

namespace dw::office {

// Serves decks described by SyntheticDeck files: flat-coloured slides as raw pixels, and the
// failures, crashes, hangs and delays the description asks for.
class SyntheticBackend : public OfficeBackend {
  public:
    explicit SyntheticBackend(SyntheticFate fate = {}) : fate_(fate) {}
    HelperIntroduction introduction() const override {
        return {"Synthetic Presentation Application",
                {{"render", "synthetic"}, {"fonts", "tracked"}}};
    }
    void open(const std::string& path, const std::string& original) override;
    bool isOpen() const override { return deck_.has_value(); }
    std::int64_t count() override { return deck_->slides; }
    SlideExtent extent(std::int64_t slide) override;
    SlideExtent proportions(std::int64_t slide) override { return extent(slide); }
    RenderedSlide render(std::int64_t slide, SlideExtent size) override;
    std::vector<std::int64_t> hiddenSlides() override;
    void close() override { deck_.reset(); }
    // The fonts of the slides rendered since the deck was opened (SyntheticDeck.h).
    std::optional<std::vector<FontMapping>> fontUse() override;
    // Every family is drawn as itself.
    std::optional<std::vector<FontMapping>> probeFonts(
        const std::vector<std::string>& families) override;

  private:
    std::optional<SyntheticDeck> deck_;
    std::vector<FontMapping> drawn_;
    SyntheticFate fate_;  // met at the first open, when that is when
};

}  // namespace dw::office
