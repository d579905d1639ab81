#pragma once

#include <optional>

#include <QString>
#include <QtGlobal>

namespace dw {

// Every box, question and picker the program shows goes through this seam: the window passes
// the Qt implementation, tests a scripted one, the command line one that answers from flags.
class Dialogs {
  public:
    virtual ~Dialogs() = default;

    // A box with one OK button, no icon and the application title as caption.
    virtual void message(const QString& text) = 0;

    // A Yes/No box with the application title and no icon; true for Yes.
    virtual bool askYesNo(const QString& text) = 0;

    // The "Application Error" box: warning icon, one OK button, the full report text.
    virtual void applicationError(const QString& reportText) = 0;

    // A text-input box; the empty text when the user cancels.
    virtual QString inputBox(const QString& prompt, const QString& title,
                             const QString& defaultText) = 0;

    // The file-open dialog with multiple selection. One file: its full path. Several: the
    // folder, then the bare names, all separated by NUL characters. Cancel: "". A selection
    // too long for a 30000-character buffer throws Failure(kErrBufferTooSmall).
    virtual QString openFiles(const QString& title, const QString& filter) = 0;

    // The folder chooser opened on startFolder (top level when empty); "" on cancel.
    virtual QString pickFolder(const QString& prompt, const QString& startFolder) = 0;

    // The direction dialog, modal. On OK: 1 (top to bottom) or 2 (left to right); closed any
    // other way: nothing.
    virtual std::optional<qint16> chooseDirection() = 0;

    // Shows a folder in the platform's file browser.
    virtual void openFolder(const QString& folder) = 0;
};

}  // namespace dw
