/*
 * Implements the in-process fake application that the run tests drive. FakeApps hands out FakeApp
 * objects from create, or from attach only when runningDefaultProperty is set. Each FakeApp refers
 * back to its FakeApps for the registered decks, the call log and the open counter. open selects a
 * registered deck; slideCount, exportSlide, slideSize and drawnFonts then read it until close
 * clears it or a lose-on-export slide drops it. Exported slides are solid images at their
 * registered size, filled with slideColour of their index.
 */
#include "FakePresentationApp.h"

#include "report/Failure.h"

namespace dw::test {

QRgb slideColour(int n) {
    // Example: slide 3 gives (111, 17, 200), since 3*91 = 273 wraps to 17; blue is fixed at 200.
    return qRgb((n * 37) % 256, (n * 91) % 256, 200);
}

namespace {

class FakeApp : public PresentationApp {
  public:
    FakeApps& apps;
    const FakeDeck* deck = nullptr;
    // Reset on each successful open, so it holds only the fonts of slides exported since then.
    DrawnFonts drawn;  // since the deck was opened
    QString defaultProperty_;

    FakeApp(FakeApps& owner, QString property)
        : apps(owner), defaultProperty_(std::move(property)) {}

    void setVisible(bool) override { apps.record(QStringLiteral("visible")); }
    void open(const QString& path) override {
        apps.record(QStringLiteral("open ") + path);
        const auto it = apps.decks.find(path);
        // beforeOpen runs before the failure checks, so a test can hold even an open that is about
        // to fail.
        if (it != apps.decks.end() && it->second.beforeOpen) {
            it->second.beforeOpen();
        }
        // The checks short-circuit, so mayOpen counts an attempt only for a registered deck
        // without failOpen.
        if (it == apps.decks.end() || it->second.failOpen || !apps.mayOpen(path)) {
            throw Failure(QStringLiteral("Cannot open ") + path);
        }
        deck = &it->second;
        drawn = {};
    }
    qint32 slideCount() override {
        apps.record(QStringLiteral("count"));
        if (deck == nullptr) {
            throw Failure(QStringLiteral("nothing open"));
        }
        return static_cast<qint32>(deck->slides.size());
    }
    QImage exportSlide(qint16 index) override {
        apps.record(QStringLiteral("export %1").arg(index));
        if (deck != nullptr && deck->beforeExport) {
            deck->beforeExport(index);
        }
        // The deck is dropped before throwing, so later calls find nothing open: hasPresentation
        // is false and close throws.
        if (deck != nullptr && deck->loseOnExport.count(index) != 0) {
            deck = nullptr;
            throw Failure(
                QStringLiteral("The application stopped while exporting slide %1").arg(index));
        }
        // Slide indices are 1-based; 0, or anything past the registered count, fails.
        if (deck == nullptr || index < 1 || index > deck->slides.size() ||
            deck->failExport.count(index) != 0) {
            throw Failure(QStringLiteral("Cannot export slide %1").arg(index));
        }
        if (const auto font = deck->slideFonts.find(index); font != deck->slideFonts.end()) {
            // Only slides with a registered font mapping add to drawn.
            drawn.add({{font->second}, 0});
        }
        QImage image(deck->slides[index - 1], QImage::Format_RGB32);
        image.fill(slideColour(index));
        return image;
    }
    QSize slideSize(qint16 index) override {
        if (deck == nullptr || index < 1 || index > deck->slides.size()) {
            throw Failure(QStringLiteral("No size for slide %1").arg(index));
        }
        return deck->slides[index - 1];
    }
    std::optional<DrawnFonts> drawnFonts() override {
        // nullopt, when nothing is open or fonts are untracked, tells "cannot tell" apart from an
        // empty record.
        if (deck == nullptr || deck->fontsUntracked) {
            return std::nullopt;
        }
        return drawn;
    }
    bool hasPresentation() const override { return deck != nullptr; }
    void close() override {
        apps.record(QStringLiteral("close"));
        if (deck == nullptr) {
            throw Failure(QStringLiteral("nothing to close"));
        }
        deck = nullptr;
    }
    void quit() override { apps.record(QStringLiteral("quit")); }
    QString defaultProperty() override { return defaultProperty_; }
};

}  // namespace

std::unique_ptr<PresentationApp> FakeApps::create(const QString& className) {
    record(QStringLiteral("create ") + className);
    if (failCreate) {
        throw Failure(QStringLiteral("The presentation application cannot be started."));
    }
    // Created applications always report "Fake Office", so only attach can return the name set in
    // runningDefaultProperty.
    return std::make_unique<FakeApp>(*this, QStringLiteral("Fake Office"));
}

std::unique_ptr<PresentationApp> FakeApps::attach(const QString& className) {
    record(QStringLiteral("attach ") + className);
    // An empty property stands for no running instance.
    if (runningDefaultProperty.isEmpty()) {
        throw Failure(QStringLiteral("No running instance."));
    }
    return std::make_unique<FakeApp>(*this, runningDefaultProperty);
}

bool FakeApps::mayOpen(const QString& path) {
    const std::lock_guard lock(logMutex_);
    const int allowed = decks.at(path).opensAllowed;
    // Post-increment: with opensAllowed 2, the calls see 0 and 1 and succeed, and the third sees 2
    // and fails. A negative limit short-circuits, so those opens are not counted.
    return allowed < 0 || opens_[path]++ < allowed;
}

void FakeApps::addDeck(const QString& path, int count, QSize size) {
    FakeDeck deck;
    for (int i = 0; i < count; ++i) {
        deck.slides << size;
    }
    // Replaces any deck already registered at the path, dropping its earlier settings.
    decks[path] = deck;
}

}  // namespace dw::test
