#include "helpers/HelperPresentationApp.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>

#include <QFile>

#include "helpers/ApplicationLoss.h"
#include "helpers/DeckSnapshot.h"
#include "helpers/SlideImage.h"
#include "office/DeckFile.h"
#include "protocol/FontUseList.h"
#include "report/Failure.h"
#include "util/UniqueFd.h"

namespace dw {
namespace {

QString payloadText(const office::Message& reply) {
    return QString::fromUtf8(reply.payload.data(), static_cast<qsizetype>(reply.payload.size()));
}

Failure failureOfReply(const office::Message& reply) {
    const office::FailureReply failure = office::decodeFailure(reply);
    return Failure(QString::fromStdString(failure.description), failure.kind)
        .setDetail(QString::fromStdString(failure.detail));
}

[[noreturn]] void unexpected() {
    throw Failure(QStringLiteral("The presentation application sent an unexpected reply."));
}

}  // namespace

HelperPresentationApp::HelperPresentationApp(std::shared_ptr<HelperPool> pool,
                                             std::unique_ptr<HelperProcess> helper,
                                             std::chrono::milliseconds openDeadline,
                                             std::chrono::milliseconds renderDeadline)
    : pool_(std::move(pool)),
      helper_(std::move(helper)),
      openDeadline_(openDeadline),
      renderDeadline_(renderDeadline),
      name_(helper_ ? helper_->name() : QString()) {}

HelperPresentationApp::~HelperPresentationApp() {
    try {
        quit();
    } catch (...) {
        // Dropping the object must not throw; the helper is gone either way.
    }
}

void HelperPresentationApp::setVisible(bool) {}

HelperProcess& HelperPresentationApp::helper() {
    if (quit_)
        throw Failure(QStringLiteral("The presentation application has quit."),
                      FailureKind::HelperLost);
    if (!helper_ || helper_->dead()) {
        prepared_.clear();
        helper_.reset();
        helper_ = pool_->take(&startAbort_);
        name_ = helper_->name();
    }
    return *helper_;
}

void HelperPresentationApp::dropPrepared() {
    while (!prepared_.empty() && helper_ && !helper_->dead()) {
        prepared_.pop_front();
        try {
            helper_->receive(renderDeadline_);
        } catch (const Failure&) {
            // The helper was killed or died: the document went with it, and the request at
            // hand fails with the reason.
            open_ = false;
            prepared_.clear();
            helper_.reset();
            throw;
        }
    }
    prepared_.clear();
}

std::optional<std::string> HelperPresentationApp::renderRequest(qint16 index, QSize size) {
    if (index < 1)
        return std::nullopt;
    if (size.width() <= 0 && size.height() <= 0)
        return office::encodeSimple("RENDER", {index});  // no size: the default
    if (size.width() < 0 || size.height() < 0)
        return std::nullopt;
    return office::encodeSimple("RENDERAT", {index, size.width(), size.height()});
}

void HelperPresentationApp::prepareSlide(qint16 index, QSize size) {
    const std::optional<std::string> request = renderRequest(index, size);
    if (!request || !open_ || quit_ || !helper_ || helper_->dead() ||
        std::find(prepared_.begin(), prepared_.end(), *request) != prepared_.end())
        return;
    try {
        helper_->post(*request);
        prepared_.push_back(*request);
    } catch (const Failure&) {
        // A helper that is gone is found by the request that follows.
    }
}

office::Message HelperPresentationApp::ask(const std::string& request,
                                           std::chrono::milliseconds deadline, int descriptor) {
    const auto refuseWhenAborted = [this] {
        if (aborted_)
            throw Failure(QStringLiteral("The conversion was stopped."), FailureKind::Stopped);
    };
    {
        const std::lock_guard lock(abortMutex_);
        refuseWhenAborted();  // no fresh helper is started for a stopped conversion
    }
    if (!prepared_.empty() && (!helper_ || helper_->dead())) {
        // The helper that had the requests sent ahead died (found when one more was sent):
        // the document went with it, and no reply is coming.
        open_ = false;
        prepared_.clear();
        helper_.reset();
        throw ApplicationLost(stoppedDescription());
    }
    // The reply of a slide sent ahead is this request's own when it is the first one due.
    const bool sentAhead = !prepared_.empty() && prepared_.front() == request;
    if (sentAhead) {
        prepared_.pop_front();
    } else {
        dropPrepared();
    }
    HelperProcess& h = helper();
    {
        const std::lock_guard lock(abortMutex_);
        refuseWhenAborted();
        busy_ = UniqueFd(static_cast<int>(::syscall(SYS_pidfd_open, h.pid(), 0)));
    }
    struct NotBusy {
        HelperPresentationApp& app;
        ~NotBusy() {
            const std::lock_guard lock(app.abortMutex_);
            app.busy_ = UniqueFd();
        }
    } notBusy{*this};
    try {
        office::Message reply =
            sentAhead ? h.receive(deadline) : h.request(request, deadline, descriptor);
        if (reply.verb == "FAILED")
            throw failureOfReply(reply);
        if (reply.verb == "TOOLARGE")
            throw Failure(payloadText(reply), FailureKind::PictureTooLarge, kErrPictureTooLarge);
        return reply;
    } catch (const Failure&) {
        if (h.dead()) {
            // The document went with the helper, and so did what was sent ahead.
            open_ = false;
            prepared_.clear();
            helper_.reset();
        }
        throw;
    }
}

void HelperPresentationApp::abort() {
    const std::lock_guard lock(abortMutex_);
    aborted_ = true;
    startAbort_.abort();
    // Without process descriptors (kernels before 5.3) the request runs to its end instead.
    if (busy_.valid())
        ::syscall(SYS_pidfd_send_signal, busy_.get(), SIGKILL, nullptr, 0);
}

void HelperPresentationApp::requireOpen() const {
    if (quit_)
        throw Failure(QStringLiteral("The presentation application has quit."),
                      FailureKind::HelperLost);
    if (!open_)
        throw Failure(QStringLiteral("No presentation is open."));
}

void HelperPresentationApp::open(const QString& path) {
    // The helper may open no file of the user's itself: it is handed the presentation.
    const DeckSnapshot deck(path);
    openFrom(path, deck.descriptor());
}

void HelperPresentationApp::openFrom(const QString& path, int file) {
    if (open_)
        close();
    open_ = false;
    if (file < 0) {
        // Not handed over: what the path is, in the helper's words, said here, as the helper
        // cannot see the user's folders.
        if (const auto problem = office::deckFileProblem(QFile::encodeName(path).toStdString()))
            throw Failure(QString::fromStdString(*problem), FailureKind::Unreadable);
    }
    HelperProcess& h = helper();
    ++h.documents;
    const office::Message reply = ask(
        office::encodeWithText("OPEN", QFile::encodeName(path).toStdString()), openDeadline_, file);
    if (reply.verb != "DONE")
        unexpected();
    open_ = true;
}

qint32 HelperPresentationApp::slideCount() {
    requireOpen();
    const office::Message reply = ask(office::encodeSimple("COUNT"), renderDeadline_);
    if (reply.verb != "SLIDES")
        unexpected();
    return static_cast<qint32>(reply.numbers.at(0));
}

void HelperPresentationApp::requireSlideNumber(qint32 index) {
    if (index < 1) {
        // Never sent: the protocol has no negative numbers. Same words as the helper's.
        const qint32 count = slideCount();
        throw Failure(QStringLiteral("Slide %1 does not exist; the presentation has %2 %3.")
                          .arg(index)
                          .arg(count)
                          .arg(count == 1 ? QStringLiteral("slide") : QStringLiteral("slides")),
                      FailureKind::NoSuchSlide);
    }
}

QImage HelperPresentationApp::exportSlide(qint16 index) {
    requireOpen();
    requireSlideNumber(index);
    const office::Message reply = ask(*renderRequest(index, QSize()), renderDeadline_);
    return slideImageFromReply(reply);
}

QImage HelperPresentationApp::exportSlideAtSize(qint16 index, QSize size) {
    requireOpen();
    requireSlideNumber(index);
    if (size.width() <= 0 && size.height() <= 0) {
        return exportSlide(index);  // no size chosen: the default, as for every application
    }
    if (size.width() < 0 || size.height() < 0) {
        throw Failure(QStringLiteral("A picture cannot be %1 x %2 pixels.")
                          .arg(size.width())
                          .arg(size.height()),
                      FailureKind::PictureTooLarge);
    }
    const office::Message reply = ask(*renderRequest(index, size), renderDeadline_);
    QImage image = slideImageFromReply(reply);
    if ((size.width() > 0 && image.width() != size.width()) ||
        (size.height() > 0 && image.height() != size.height())) {
        throw Failure(QStringLiteral("The presentation application rendered the slide at %1 x %2 "
                                     "pixels instead of the size asked for.")
                          .arg(image.width())
                          .arg(image.height()));
    }
    return image;
}

QList<qint32> HelperPresentationApp::hiddenSlides() {
    requireOpen();
    const office::Message reply = ask(office::encodeSimple("HIDDEN"), renderDeadline_);
    const auto slides =
        reply.verb == "HIDDENSLIDES" ? office::decodeSlideList(reply.payload) : std::nullopt;
    if (!slides)
        unexpected();
    QList<qint32> hidden;
    for (std::int64_t n : *slides)
        hidden.append(static_cast<qint32>(n));
    return hidden;
}

std::optional<DrawnFonts> HelperPresentationApp::askFonts(const std::string& request) {
    // An older helper takes a request it does not know for a broken stream: only a helper that
    // says it tracks fonts is asked.
    const auto& facts = helper().facts();
    if (!facts.contains({QStringLiteral("fonts"), QStringLiteral("tracked")}))
        return std::nullopt;
    office::Message reply;
    try {
        reply = ask(request, renderDeadline_);
    } catch (const Failure&) {
        // It could not tell (or was lost, which ask() took care of): the pictures do not
        // suffer for it.
        return std::nullopt;
    }
    const auto mappings =
        reply.verb == "FONTUSE" ? office::decodeFontUse(reply.payload) : std::nullopt;
    if (!mappings)
        unexpected();
    DrawnFonts drawn;
    drawn.leftOut = reply.numbers.at(0);
    for (const office::FontMapping& mapping : *mappings) {
        FontMapping one{QString::fromStdString(mapping.requested), {}};
        for (const std::string& used : mapping.used)
            one.used << QString::fromStdString(used);
        drawn.mappings.push_back(std::move(one));
    }
    return drawn;
}

std::optional<DrawnFonts> HelperPresentationApp::drawnFonts() {
    requireOpen();
    return askFonts(office::encodeSimple("FONTS"));
}

std::optional<DrawnFonts> HelperPresentationApp::probeFonts(const QStringList& families) {
    std::vector<std::string> names;
    for (const QString& family : families.mid(0, office::kMaxProbedFamilies))
        names.push_back(family.toStdString());
    return askFonts(office::encodeWithText("FONTPROBE", office::encodeFamilyList(names)));
}

QList<std::pair<QString, QString>> HelperPresentationApp::helperFacts() {
    return helper().facts();
}

QSize HelperPresentationApp::slideSize(qint16 index) {
    requireOpen();
    const office::Message reply = ask(office::encodeSimple("SIZE", {index}), renderDeadline_);
    if (reply.verb != "EXTENT")
        unexpected();
    return QSize(static_cast<int>(reply.numbers.at(0)), static_cast<int>(reply.numbers.at(1)));
}

void HelperPresentationApp::close() {
    requireOpen();
    open_ = false;
    const office::Message reply = ask(office::encodeSimple("CLOSE"), renderDeadline_);
    if (reply.verb != "DONE")
        unexpected();
}

void HelperPresentationApp::quit() {
    if (quit_)
        return;
    if (open_ && helper_ && !helper_->dead()) {
        try {
            close();
        } catch (const Failure&) {
            // A helper that cannot close is not given back (ask() dropped a dead one; drop
            // a live one that refused too).
            prepared_.clear();
            helper_.reset();
        }
    }
    open_ = false;
    quit_ = true;
    if (helper_)
        pool_->giveBack(std::move(helper_));
}

QString HelperPresentationApp::defaultProperty() {
    return name_;
}

}  // namespace dw
