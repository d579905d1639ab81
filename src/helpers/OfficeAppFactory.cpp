/*
 * Builds presentation application objects that are backed by helper processes from a pool owned by
 * the factory. The constructor resolves the options and turns them into HelperPoolSettings. For
 * the LibreOffice backend it also searches for LibreOffice once and keeps the problem text when
 * none is found. createAbortable checks the class name, the backend and that problem before it
 * takes a helper from the pool and wraps it with the open and render deadlines. attach succeeds
 * only for the synthetic backend with a running-instance text.
 */
#include "helpers/OfficeAppFactory.h"

#include <QFile>

#include "helpers/HelperPresentationApp.h"
#include "helpers/StartAbort.h"
#include "report/Failure.h"

namespace dw {
namespace {

[[noreturn]] void noSuchClass(const QString& className) {
    throw Failure(QStringLiteral("The application class \"%1\" is not available.").arg(className),
                  FailureKind::Unavailable, kErrCannotCreateObject);
}

// A running instance that exists only to be found: reports a default property, does nothing.
class PretendedRunningApp : public PresentationApp {
  public:
    // Answers defaultProperty with the given text; setVisible and quit do nothing, and every
    // document operation throws through refuse, which is noreturn, so the value-returning
    // overrides need no return.
    explicit PretendedRunningApp(QString name) : name_(std::move(name)) {}
    void setVisible(bool) override {}
    void open(const QString&) override { refuse(); }
    qint32 slideCount() override { refuse(); }
    QImage exportSlide(qint16) override { refuse(); }
    QSize slideSize(qint16) override { refuse(); }
    void close() override { refuse(); }
    void quit() override {}
    QString defaultProperty() override { return name_; }
    bool hasPresentation() const override { return false; }

  private:
    [[noreturn]] static void refuse() {
        throw Failure(QStringLiteral("The running presentation application cannot be used."));
    }
    QString name_;
};

}  // namespace

OfficeAppFactory::OfficeAppFactory(OfficeOptions options)
    : options_(resolveOfficeOptions(std::move(options))) {
    HelperPoolSettings settings;
    settings.launch.program = options_.helperProgram;
    settings.launch.showHelperErrors = options_.showHelperErrors.value_or(false);
    settings.launch.memoryLimitMB = *options_.helperMemoryMB;
    // The helper's scratch space is held in memory too: the same share bounds it.
    settings.launch.environment.emplace_back("DW_OFFICE_SCRATCH_MB",
                                             std::to_string(*options_.helperMemoryMB));
    // With no start deadline given, the open deadline is used: 120000 ms when nothing is set
    // anywhere.
    settings.startDeadline = options_.startDeadline.value_or(*options_.openDeadline);
    settings.recycleAfter = options_.recycleAfter;
    settings.maxIdle = options_.maxIdle;
    settings.idleFor = options_.idleFor;
    settings.keepWarm = options_.keepWarm;
    settings.launch.stallLimit = options_.stallLimit;
    settings.launch.census = options_.census;
    // Only the LibreOffice backend searches; for any other backend missing_ stays empty and no
    // LibreOffice variable or font argument is passed.
    if (options_.backend == kLibreOfficeBackend) {
        const LibreOfficeLocation found = findLibreOffice(
            options_.libreOfficeSearch.value_or(LibreOfficeSearch::fromEnvironment()));
        // The helper is told where, so that it looks where the client did.
        missing_ = found.problem;
        if (missing_.isEmpty()) {
            settings.launch.environment.emplace_back(
                "DW_LIBREOFFICE_PROGRAM", QFile::encodeName(found.programFolder).toStdString());
        }
        // Each folder becomes a pair of arguments, "--fonts" followed by the folder.
        for (const QString& folder : options_.fontFolders)
            settings.launch.arguments << QStringLiteral("--fonts") << folder;
    }
    // Held in a shared_ptr because every application object built by createAbortable also receives
    // pool_ and shares ownership of it.
    pool_ = std::make_shared<HelperPool>(std::move(settings));
}

OfficeAppFactory::~OfficeAppFactory() = default;

std::unique_ptr<PresentationApp> OfficeAppFactory::create(const QString& className) {
    return createAbortable(className, StartAbort());
}

std::unique_ptr<PresentationApp> OfficeAppFactory::createAbortable(const QString& className,
                                                                   const StartAbort& abort) {
    // Compared without regard to case, so any casing of kPresentationClassName is accepted.
    if (className.compare(kPresentationClassName, Qt::CaseInsensitive) != 0)
        noSuchClass(className);
    // An unknown backend is rejected here rather than in the constructor, so
    // makePresentationAppFactory itself never throws.
    if (options_.backend != kLibreOfficeBackend && options_.backend != kSyntheticBackend) {
        throw Failure(
            QStringLiteral("The presentation backend \"%1\" is not known.").arg(options_.backend),
            FailureKind::Unavailable, kErrCannotCreateObject);
    }
    if (!missing_.isEmpty()) {
        throw Failure(missing_, FailureKind::Unavailable, kErrCannotCreateObject);
    }
    // A helper is taken from the pool only after every check has passed, so a failing check never
    // reaches the pool.
    return std::make_unique<HelperPresentationApp>(
        pool_, pool_->take(&abort), *options_.openDeadline, *options_.renderDeadline);
}

std::unique_ptr<PresentationApp> OfficeAppFactory::attach(const QString& className) {
    if (className.compare(kPresentationClassName, Qt::CaseInsensitive) != 0)
        noSuchClass(className);
    if (options_.backend == kSyntheticBackend && options_.runningInstance) {
        return std::make_unique<PretendedRunningApp>(*options_.runningInstance);
    }
    throw Failure(QStringLiteral("No running presentation application was found."),
                  FailureKind::Unavailable, kErrCannotCreateObject);
}

std::unique_ptr<PresentationAppFactory> makePresentationAppFactory(OfficeOptions options) {
    return std::make_unique<OfficeAppFactory>(std::move(options));
}

}  // namespace dw
