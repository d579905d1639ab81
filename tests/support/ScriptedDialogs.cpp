/*
 * Each Dialogs call appends a kind and text to shown, and those that need an answer pop the front
 * of their own deque; input and folder boxes also log their full arguments. errors(), messages()
 * and kinds() read shown back, filtered by kind or in full.
 */
#include "support/ScriptedDialogs.h"

#include "report/Failure.h"

namespace dw::test {

namespace {

// Removes and returns the oldest answer, or nothing when the deque is empty, which each caller
// turns into its cancel answer with value_or.
template <typename T>
std::optional<T> take(std::deque<T>& answers) {
    if (answers.empty()) {
        return std::nullopt;
    }
    T answer = std::move(answers.front());
    answers.pop_front();
    return answer;
}

}  // namespace

void ScriptedDialogs::message(const QString& text) {
    shown.push_back({QStringLiteral("message"), text});
}

bool ScriptedDialogs::askYesNo(const QString& text) {
    shown.push_back({QStringLiteral("yesno"), text});
    // An unprepared question is answered No.
    return take(yesNoAnswers).value_or(false);
}

void ScriptedDialogs::applicationError(const QString& reportText) {
    shown.push_back({QStringLiteral("error"), reportText});
}

QString ScriptedDialogs::inputBox(const QString& prompt, const QString& title,
                                  const QString& defaultText) {
    shown.push_back({QStringLiteral("input"), prompt});
    inputCalls.push_back({prompt, title, defaultText});
    // An unprepared input box returns the empty string, as a cancelled one would.
    return take(inputAnswers).value_or(QString());
}

QString ScriptedDialogs::openFiles(const QString& title, const QString& filter) {
    shown.push_back({QStringLiteral("open"), title + QLatin1Char('|') + filter});
    QString answer = take(openAnswers).value_or(QString());
    // The call is recorded before the throw, so shown still lists the open dialog.
    if (answer == QStringLiteral("!toomany")) {
        throw Failure(QStringLiteral("The file name buffer is too small."), kErrBufferTooSmall);
    }
    return answer;
}

QString ScriptedDialogs::pickFolder(const QString& prompt, const QString& startFolder) {
    shown.push_back({QStringLiteral("folder"), prompt});
    folderCalls.push_back({prompt, startFolder});
    return take(folderAnswers).value_or(QString());
}

std::optional<qint16> ScriptedDialogs::chooseDirection() {
    shown.push_back({QStringLiteral("direction"), QString()});
    // take yields an optional of an optional; value_or(nullopt) flattens it, so an empty deque and
    // a prepared nothing both read as closed without OK.
    return take(directionAnswers).value_or(std::nullopt);
}

void ScriptedDialogs::openFolder(const QString& folder) {
    shown.push_back({QStringLiteral("openFolder"), folder});
}

QStringList ScriptedDialogs::errors() const {
    QStringList out;
    for (const Shown& s : shown) {
        if (s.kind == QStringLiteral("error")) {
            out << s.text;
        }
    }
    return out;
}

QStringList ScriptedDialogs::messages() const {
    QStringList out;
    for (const Shown& s : shown) {
        if (s.kind == QStringLiteral("message")) {
            out << s.text;
        }
    }
    return out;
}

QStringList ScriptedDialogs::kinds() const {
    QStringList out;
    for (const Shown& s : shown) {
        out << s.kind;
    }
    return out;
}

}  // namespace dw::test
