#include "filelist/AddFilesDialog.h"

#include <QStringList>

#include "dialogs/Dialogs.h"
#include "filelist/FileList.h"
#include "report/Failure.h"
#include "report/Locations.h"
#include "report/StepTrap.h"
#include "util/Paths.h"

namespace dw {

namespace {

const QString kTitle = QStringLiteral("Add File(s) - Hold Ctrl to select multiple files");
const QString kFilter = QStringLiteral("PowerPoint Files (*.ppt*)|*.ppt*|");
const QString kTooMany = QStringLiteral(
    "You've selected too many files to add.\r\rPlease try adding via the \"Add All\" button.");

// Ends the handler after the too-many-names message.
struct TooManyNames {};

// The handler's trap, except that a selection too long for the dialog's buffer gets its own
// message and ends the handler instead of being reported.
class AddFilesTrap {
  public:
    explicit AddFilesTrap(Dialogs& dialogs)
        : dialogs_(dialogs), trap_(dialogs, location::kAddFiles) {}

    template <typename Action>
    void step(int n, Action&& action) {
        bool tooMany = false;
        trap_.step(n, [&] {
            try {
                action();
            } catch (const Failure& failure) {
                if (failure.number() != kErrBufferTooSmall) {
                    throw;
                }
                tooMany = true;
            }
        });
        if (tooMany) {
            dialogs_.message(kTooMany);
            throw TooManyNames{};
        }
    }

    template <typename Predicate>
    bool test(int n, Predicate&& predicate) {
        return trap_.test(n, std::forward<Predicate>(predicate));
    }

  private:
    Dialogs& dialogs_;
    StepTrap trap_;
};

void addChosenFiles(AddFilesTrap& trap, Dialogs& dialogs, FileList& list) {
    // Steps 104 to 110 (empty file name, flags, title, filter) are the dialog's arguments.
    QString answer;
    trap.step(112, [&] { answer = dialogs.openFiles(kTitle, kFilter); });
    if (answer.isEmpty()) {  // 114
        return;
    }
    QStringList parts;
    trap.step(116, [&] { parts = answer.split(QChar(u'\0')); });
    if (trap.test(118, [&] { return parts.size() == 1; })) {
        QString single;
        trap.step(120, [&] { single = parts.value(0); });
        trap.step(122, [&] { list.addToList(single); });
        return;
    }
    if (!trap.test(124, [&] { return parts.size() > 1; })) {
        return;
    }
    const qsizetype first = 1;                // 126
    const qsizetype last = parts.size() - 1;  // 128
    const QChar sep = separator(nativePathStyle());
    for (qsizetype i = first; i <= last; ++i) {  // 134
        QString path;
        trap.step(136, [&] { path = parts.at(0) + sep + parts.at(i); });
        trap.step(138, [&] { path = collapseSeparators(path); });
        trap.step(140, [&] { list.addToList(path); });
    }
}

}  // namespace

void addFiles(Dialogs& dialogs, FileList& list) {
    AddFilesTrap trap(dialogs);
    try {
        addChosenFiles(trap, dialogs, list);
    } catch (const TooManyNames&) {
        // The message has been shown; nothing was added.
    }
}

}  // namespace dw
