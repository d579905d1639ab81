#pragma once

#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include <QList>
#include <QSize>

#include "helpers/HelperPool.h"
#include "helpers/PresentationApp.h"
#include "helpers/StartAbort.h"
#include "util/UniqueFd.h"

namespace dw {

// The presentation application as one pooled helper process. Each request has its deadline
// (opening: the open deadline; everything else: the render deadline). When a helper times
// out or dies it is killed, the request fails with a description of that, the presentation
// is gone, and the next file gets a fresh helper from the pool.
class HelperPresentationApp : public PresentationApp {
  public:
    HelperPresentationApp(std::shared_ptr<HelperPool> pool, std::unique_ptr<HelperProcess> helper,
                          std::chrono::milliseconds openDeadline,
                          std::chrono::milliseconds renderDeadline);
    ~HelperPresentationApp() override;

    void setVisible(bool visible) override;
    void open(const QString& path) override;
    void openFrom(const QString& path, int file) override;
    qint32 slideCount() override;
    QImage exportSlide(qint16 index) override;
    QSize slideSize(qint16 index) override;
    // The slide rendered at a size of the caller's, by the application itself (never scaled
    // afterwards): with width and height, exactly that; with one of them (the other 0), the
    // other follows the slide's proportions; with neither, the default export size.
    QImage exportSlideAtSize(qint16 index, QSize size) override;
    // Sends the slide's request now: the helper draws it while the client takes the picture
    // before it. The next exportSlideAtSize for it takes the reply; any other request first
    // takes (and drops) the replies of the slides sent ahead.
    void prepareSlide(qint16 index, QSize size) override;
    // The numbers of the slides hidden in a slide show, ascending.
    QList<qint32> hiddenSlides() override;
    // What the helper says it drew the open presentation's text with; nothing from a helper
    // that does not track fonts, or when the helper failed to tell.
    std::optional<DrawnFonts> drawnFonts() override;
    // How the helper would draw text in these families (at most 64), with no presentation
    // open; nothing as above.
    std::optional<DrawnFonts> probeFonts(const QStringList& families);
    // What the helper reported about itself at start-up ("render" → "fast" or "fallback" ...).
    QList<std::pair<QString, QString>> helperFacts();
    void close() override;
    void quit() override;
    QString defaultProperty() override;
    bool hasPresentation() const override { return open_; }
    // Ends the helper in the middle of its request (from another thread), and refuses every
    // later request.
    void abort() override;

    // The helper serving this object, if any (for tests and measurements).
    pid_t helperPid() const { return helper_ ? helper_->pid() : -1; }

  private:
    office::Message ask(const std::string& request, std::chrono::milliseconds deadline,
                        int descriptor = -1);
    // Replies still due for requests sent ahead, read and dropped.
    void dropPrepared();
    // The request for a slide's picture: RENDER, or RENDERAT with a size; nothing for a
    // number or size that is never sent.
    static std::optional<std::string> renderRequest(qint16 index, QSize size);
    HelperProcess& helper();
    void requireOpen() const;
    void requireSlideNumber(qint32 index);
    // The mappings of a FONTUSE reply to request; nothing when the helper does not track
    // fonts or did not tell.
    std::optional<DrawnFonts> askFonts(const std::string& request);

    std::shared_ptr<HelperPool> pool_;
    std::unique_ptr<HelperProcess> helper_;
    std::chrono::milliseconds openDeadline_;
    std::chrono::milliseconds renderDeadline_;
    QString name_;
    std::deque<std::string> prepared_;  // requests sent ahead, in order, replies not yet read
    bool open_ = false;
    bool quit_ = false;

    // The helper a request waits on, as a process descriptor, so that abort() can end exactly
    // that process whatever becomes of its process number.
    std::mutex abortMutex_;
    UniqueFd busy_;
    bool aborted_ = false;
    // Ends the start of a fresh helper (one that takes over from a lost one) on abort().
    StartAbort startAbort_;
};

}  // namespace dw
