#pragma once

#include <deque>
#include <optional>

#include <QString>
#include <QStringList>

#include "dialogs/Dialogs.h"
#include "support/QtPrinters.h"

namespace dw::test {

// Dialogs for tests: records everything shown, in order, and gives prepared answers.
// An answer that was not prepared is the cancel/No answer.
class ScriptedDialogs : public Dialogs {
  public:
    struct Shown {
        QString kind;  // "message", "yesno", "error", "input", "open", "folder", "direction",
                       // "openFolder"
        QString text;
    };

    void message(const QString& text) override;
    bool askYesNo(const QString& text) override;
    void applicationError(const QString& reportText) override;
    QString inputBox(const QString& prompt, const QString& title,
                     const QString& defaultText) override;
    QString openFiles(const QString& title, const QString& filter) override;
    QString pickFolder(const QString& prompt, const QString& startFolder) override;
    std::optional<qint16> chooseDirection() override;
    void openFolder(const QString& folder) override;

    // Prepared answers, used first in, first out.
    std::deque<bool> yesNoAnswers;
    std::deque<QString> inputAnswers;
    std::deque<QString> openAnswers;  // "!toomany" throws the buffer-too-small failure
    std::deque<QString> folderAnswers;
    std::deque<std::optional<qint16>> directionAnswers;  // nothing: closed without OK

    std::vector<Shown> shown;
    QStringList errors() const;    // the report texts, in order
    QStringList messages() const;  // the plain messages, in order
    QStringList kinds() const;
    // What the input and folder boxes were opened with: prompt, title or start folder, default.
    std::vector<QStringList> inputCalls;
    std::vector<QStringList> folderCalls;
};

}  // namespace dw::test
