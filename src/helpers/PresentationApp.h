#pragma once

#include <memory>
#include <optional>

#include <QImage>
#include <QList>
#include <QString>
#include <QtGlobal>

#include "fonts/DrawnFonts.h"

namespace dw {

class StartAbort;

// The presentation application as the conversion procedures use it: one object per
// converted file. Every operation that fails throws Failure with a description a user
// understands (the application's own words where it gives them).
class PresentationApp {
  public:
    virtual ~PresentationApp() = default;

    // Visible := true. Harmless for a helper that has no window.
    virtual void setVisible(bool visible) = 0;

    // Presentations.Open(full path, read-only false, untitled false, with window true).
    virtual void open(const QString& path) = 0;

    // open(path), its bytes read from file, a descriptor of it the caller opened (or -1), so
    // that several applications of one conversion read the same file whatever becomes of the
    // path meanwhile. An application that cannot take a descriptor opens the path.
    virtual void openFrom(const QString& path, int /*file*/) { open(path); }

    // Slides.Count of the open presentation; throws when none is open.
    virtual qint32 slideCount() = 0;

    // Slides.Item(index).Export at the default export size (the slide's size at 96 dots per
    // inch), as pixels. Throws for an index outside 1..count or when none is open.
    virtual QImage exportSlide(qint16 index) = 0;

    // The pixel size exportSlide gives slide index. Throws like exportSlide.
    virtual QSize slideSize(qint16 index) = 0;

    // Slide index rendered at a size of the caller's by the application itself, never scaled
    // afterwards: with width and height exactly that; with one of them (the other 0) the other
    // follows the slide's proportions; an empty size is the default export size.
    virtual QImage exportSlideAtSize(qint16 index, QSize size);

    // A hint: exportSlideAtSize(index, size) will be asked for soon, after the slides hinted
    // before it. An application that works apart from its caller may start on it now, so that
    // it draws while the caller is busy with the slide before. Nothing by default.
    virtual void prepareSlide(qint16 /*index*/, QSize /*size*/) {}

    // The numbers of the slides hidden in a slide show, ascending.
    virtual QList<qint32> hiddenSlides();

    // False for a slide of the presentation that the run chose to leave out (it listed others,
    // or leaves out hidden slides); true for every other number, so that a number that names
    // no slide is still asked for and reported.
    virtual bool wantsSlide(qint16 /*n*/) { return true; }

    // How the open presentation's text was drawn so far (the slides rendered since it was
    // opened): each requested font family and the families that drew it. Nothing when the
    // application cannot tell.
    virtual std::optional<DrawnFonts> drawnFonts() { return std::nullopt; }

    // Closes the presentation without saving; throws when none is open.
    virtual void close() = 0;

    // Quit: the application is done with (a pooled helper goes back to its pool).
    virtual void quit() = 0;

    // The application's default property (its name).
    virtual QString defaultProperty() = 0;

    // Whether a presentation is open now; false again once the application died with it.
    virtual bool hasPresentation() const = 0;

    // Ends what the application is doing now, from any thread, and refuses what is asked of it
    // later (a run that was stopped).
    virtual void abort() {}

    // True once the presentation was lost for good: no slide after the last one asked for
    // can come, and the conversion of this file ends there.
    virtual bool givenUp() const { return false; }
};

// Creates or attaches to the application by class name ("PowerPoint.Application").
class PresentationAppFactory {
  public:
    virtual ~PresentationAppFactory() = default;

    // A new application object; throws Failure when none can be had.
    virtual std::unique_ptr<PresentationApp> create(const QString& className) = 0;

    // create(), whose wait for a helper being started ends when abort is aborted (it then
    // throws Failure, FailureKind::Stopped). By default the same as create().
    virtual std::unique_ptr<PresentationApp> createAbortable(const QString& className,
                                                             const StartAbort& /*abort*/) {
        return create(className);
    }

    // The running instance; throws Failure when none runs. Starts nothing.
    virtual std::unique_ptr<PresentationApp> attach(const QString& className) = 0;

    // Ends the applications kept warm for later (nothing is left running).
    virtual void endIdle() {}
};

inline const QString kPresentationClassName = QStringLiteral("PowerPoint.Application");

}  // namespace dw
