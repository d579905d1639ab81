#pragma once

#include <vector>

#include <QString>
#include <QtGlobal>

namespace dw {

class RenderedDeck;
class StepTrap;

// The steps every conversion procedure takes with its presentation, as numbered steps that
// fail the way a presentation application would: read from what the helper that opened it
// met. A step that needs an application that could not be had, or a presentation that did
// not open, fails as a consequence of that, so each such step is still reported in turn.
class DeckSteps {
  public:
    explicit DeckSteps(RenderedDeck& deck) : deck_(deck) {}

    // Steps 118 to 122: the application created, made visible, the presentation opened.
    void open(StepTrap& trap);
    bool isOpen() const { return open_; }

    // The slide count; the count as a 16-bit number (one past that fails).
    qint32 count() const;
    qint16 count16() const;
    // The slides the conversion asked for, ascending; nothing when none is open.
    std::vector<qint32> chosenSlides() const;
    // Why nothing of the presentation is to be written although it opened: no slides, too
    // few, or every slide asked for left out; empty when something is.
    QString whyNothingIsAsked() const;

    // Throws the consequence of a presentation that is not open.
    void requireOpen() const;
    void close();
    void quit();

  private:
    RenderedDeck& deck_;
    bool created_ = false;
    bool open_ = false;
};

}  // namespace dw
