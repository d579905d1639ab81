#include "conversion/ConversionRun.h"

#include "conversion/ApplicationChecks.h"
#include "conversion/CombineDirection.h"
#include "conversion/ConversionContext.h"
#include "conversion/RunPorts.h"
#include "conversion/SaveModes.h"
#include "conversion/SlideExport.h"
#include "conversion/WholePresentationImage.h"
#include "settings/Dialogs.h"
#include "settings/Locations.h"
#include "settings/SettingValues.h"
#include "settings/StepTrap.h"
#include "util/FileTests.h"
#include "util/Numbers.h"
#include "util/Paths.h"
#include "util/YieldToEventLoop.h"

namespace dw {

namespace {

constexpr int kErrDivisionByZero = 11;

const QString kAskXPrompt = QStringLiteral("Enter X: ");
const QString kAskXTitle = QStringLiteral("Input X");

// Clears the running flag on every way out.
struct RunningFlag {
    explicit RunningFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~RunningFlag() { flag_ = false; }
    RunningFlag(const RunningFlag&) = delete;
    RunningFlag& operator=(const RunningFlag&) = delete;
    bool& flag_;
};

}  // namespace

ConversionRun::ConversionRun(Dialogs& dialogs, PresentationAppFactory& apps, RunInputs& inputs,
                             RunProgress& progress)
    : dialogs_(dialogs), apps_(apps), inputs_(inputs), progress_(progress) {}

void ConversionRun::PushButton2_Click() {
    StepTrap trap(dialogs_, location::kForm1PushButton2Click);
    if (trap.test(100, [&] { return running_; })) {
        return;
    }
    std::optional<RunningFlag> flag;
    trap.step(102, [&] { flag.emplace(running_); });

    if (trap.test(104, [&] { return inputs_.ListCount() == 0; })) {
        trap.step(178, [&] { dialogs_.message(QStringLiteral("No files added.")); });
        return;
    }
    if (!trap.test(106,
                   [&] { return IsFolder(inputs_.FolderText()) || inputs_.Option2Selected(); })) {
        trap.step(176, [&] {
            dialogs_.message(
                QStringLiteral("Folder does not exist. Please select another folder."));
        });
        return;
    }
    if (trap.value(108, false, [&] { return WarnPowerPointOpen(apps_, dialogs_); })) {
        return;
    }
    trap.step(110, [&] { CombineDirection() = 1; });

    QString x;
    if (trap.test(112, [&] {
            return inputs_.SaveModeText().contains(QStringLiteral("x slide"), Qt::CaseInsensitive);
        })) {
        for (;;) {
            trap.step(114, [&] { x = dialogs_.inputBox(kAskXPrompt, kAskXTitle, QString()); });
            if (trap.test(116, [&] { return !ParseNumber(x).has_value(); })) {
                trap.step(118,
                          [&] { dialogs_.message(QStringLiteral("Must be a numeric entry.")); });
            }
            if (!trap.test(120, [&] { return !ParseNumber(x).has_value(); })) {
                break;
            }
        }
    } else if (trap.test(122, [&] { return inputs_.SaveModeText() == kModeAllSlidesOneImage; })) {
        trap.step(124, [&] { dialogs_.showDirectionDialog(); });
    }

    ConversionContext context{dialogs_, apps_, [this] { return inputs_.Quality(); }, {}};
    const QChar sep = Separator(NativePathStyle());
    QString currentPath;
    QString prefix;
    int last = 0;
    trap.step(126, [&] { last = inputs_.ListCount(); });
    for (int i = 1; i <= last; ++i) {
        trap.step(128, [&] { currentPath = inputs_.ListPathAt(i); });
        trap.step(130, [&] {
            const int count = inputs_.ListCount();
            if (count == 0) {
                throw Failure(QStringLiteral("Division by zero"), kErrDivisionByZero);
            }
            progress_.SetProgressValue(static_cast<double>(i) / count * 100.0);
        });
        trap.step(132, [&] {
            progress_.SetProgressCaption(QStringLiteral("Processing: ") +
                                         FileNameOfPath(currentPath));
        });
        trap.step(134, [] { YieldToEventLoop(); });
        trap.step(136, [&] { progress_.SetBusy(true); });
        if (trap.test(138, [&] { return inputs_.Option1Selected(); })) {
            trap.step(140, [&] { prefix = inputs_.FolderText() + sep; });
        } else if (trap.test(142, [&] { return inputs_.Option2Selected(); })) {
            trap.step(144, [&] { prefix = FolderOfPath(currentPath) + sep; });
        }

        const QString mode = trap.value(146, QString(), [&] { return inputs_.SaveModeText(); });
        if (mode == kModeEachSlide) {
            trap.step(148, [&] { SaveEachSlideAsImage(context, currentPath, prefix); });
        } else if (mode == kModeAllSlidesOneImage) {
            trap.step(152, [&] { SaveAllSlidesAsOneImage(context, currentPath, prefix); });
        } else if (mode == kModeFirstSlide) {
            trap.step(156, [&] { SaveXSlideAsImage(context, currentPath, 1, prefix); });
        } else if (mode == kModeSecondSlide) {
            trap.step(160, [&] { SaveXSlideAsImage(context, currentPath, 2, prefix); });
        } else if (mode == kModeXSlide) {
            trap.step(164,
                      [&] { SaveXSlideAsImage(context, currentPath, ToInteger16(x), prefix); });
        }
        trap.step(166, [] {});
    }
    trap.step(168, [&] { progress_.SetBusy(false); });
    trap.step(170, [&] { progress_.SetProgressValue(0); });
    trap.step(172, [&] { progress_.SetProgressCaption(QStringLiteral("Progress Bar")); });
    trap.step(174, [&] { dialogs_.message(QStringLiteral("Done.")); });
}

}  // namespace dw
