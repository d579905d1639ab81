#include "conversion/ConversionRun.h"

#include "conversion/ApplicationChecks.h"
#include "conversion/CombineDirection.h"
#include "conversion/ConversionContext.h"
#include "conversion/OutputClaims.h"
#include "conversion/RunPorts.h"
#include "conversion/SaveModes.h"
#include "conversion/SlideExport.h"
#include "conversion/WholePresentationImage.h"
#include "conversion/render/ScheduledApps.h"
#include "report/Dialogs.h"
#include "report/Locations.h"
#include "report/StepTrap.h"
#include "settings/SettingValues.h"
#include "util/FileTests.h"
#include "util/Numbers.h"
#include "util/Paths.h"
#include "util/YieldToEventLoop.h"

namespace dw {

namespace {

constexpr int kErrDivisionByZero = 11;

const QString kAskXPrompt = QStringLiteral("Enter X: ");
const QString kAskXTitle = QStringLiteral("Input X");

// What the helpers render for a file in a mode; nothing for a text that names no mode (or an
// x that is no 16-bit number), since such a file is not converted.
std::optional<SlideChoice> choiceFor(const QString& mode, const QString& x) {
    if (mode == kModeEachSlide) {
        return SlideChoice::every();
    }
    if (mode == kModeAllSlidesOneImage) {
        return SlideChoice::stitch(combineDirection() == 1);
    }
    if (mode == kModeFirstSlide) {
        return SlideChoice::one(1);
    }
    if (mode == kModeSecondSlide) {
        return SlideChoice::one(2);
    }
    if (mode == kModeXSlide) {
        try {
            return SlideChoice::one(toInteger16(x));
        } catch (const Failure&) {
        }
    }
    return std::nullopt;
}

// Clears the running flag on every way out.
struct RunningFlag {
    explicit RunningFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~RunningFlag() { flag_ = false; }
    RunningFlag(const RunningFlag&) = delete;
    RunningFlag& operator=(const RunningFlag&) = delete;
    bool& flag_;
};

}  // namespace

ConversionRun::ConversionRun(Dialogs& dialogs, PresentationAppFactory& apps,
                             RenderScheduler& scheduler, RunInputs& inputs, RunProgress& progress)
    : dialogs_(dialogs), apps_(apps), scheduler_(scheduler), inputs_(inputs), progress_(progress) {}

void ConversionRun::startSaving() {
    StepTrap trap(dialogs_, location::kStartSaving);
    if (trap.test(100, [&] { return running_; })) {
        return;
    }
    std::optional<RunningFlag> flag;
    trap.step(102, [&] { flag.emplace(running_); });

    if (trap.test(104, [&] { return inputs_.listCount() == 0; })) {
        trap.step(178, [&] { dialogs_.message(QStringLiteral("No files added.")); });
        return;
    }
    if (!trap.test(106,
                   [&] { return isFolder(inputs_.folderText()) || inputs_.savesBesideSource(); })) {
        trap.step(176, [&] {
            dialogs_.message(
                QStringLiteral("Folder does not exist. Please select another folder."));
        });
        return;
    }
    if (trap.value(108, false, [&] { return warnPowerPointOpen(apps_, dialogs_); })) {
        return;
    }
    trap.step(110, [&] { combineDirection() = 1; });

    QString x;
    if (trap.test(112, [&] {
            return inputs_.saveModeText().contains(QStringLiteral("x slide"), Qt::CaseInsensitive);
        })) {
        for (;;) {
            trap.step(114, [&] { x = dialogs_.inputBox(kAskXPrompt, kAskXTitle, QString()); });
            if (trap.test(116, [&] { return !parseNumber(x).has_value(); })) {
                trap.step(118,
                          [&] { dialogs_.message(QStringLiteral("Must be a numeric entry.")); });
            }
            if (!trap.test(120, [&] { return !parseNumber(x).has_value(); })) {
                break;
            }
        }
    } else if (trap.test(122, [&] { return inputs_.saveModeText() == kModeAllSlidesOneImage; })) {
        trap.step(124, [&] { dialogs_.showDirectionDialog(); });
    }

    ScheduledApps scheduled(scheduler_, yieldToEventLoop);
    ConversionContext context{dialogs_, scheduled, [this] { return inputs_.quality(); }};
    // The helpers start on the files as the list and the mode stand now; a file whose turn
    // finds either changed is planned again from there.
    const auto planFrom = [&](int first, int end) {
        const QString mode = inputs_.saveModeText();
        for (int i = first; i <= end; ++i) {
            try {
                if (const auto choice = choiceFor(mode, x)) {
                    scheduled.plan(inputs_.listPathAt(i), *choice);
                }
            } catch (const Failure&) {
                // Its turn reports it.
            }
        }
    };
    OutputClaims claims;
    const QChar sep = separator(nativePathStyle());
    QString currentPath;
    QString prefix;
    int last = 0;
    trap.step(126, [&] {
        last = inputs_.listCount();
        planFrom(1, last);
    });
    for (int i = 1; i <= last; ++i) {
        trap.step(128, [&] { currentPath = inputs_.listPathAt(i); });
        trap.step(130, [&] {
            const int count = inputs_.listCount();
            if (count == 0) {
                throw Failure(QStringLiteral("Division by zero"), kErrDivisionByZero);
            }
            progress_.setProgressValue(static_cast<double>(i) / count * 100.0);
        });
        trap.step(132, [&] {
            progress_.setProgressCaption(QStringLiteral("Processing: ") +
                                         fileNameOfPath(currentPath));
        });
        trap.step(134, [] { yieldToEventLoop(); });
        trap.step(136, [&] { progress_.setBusy(true); });
        if (trap.test(138, [&] { return inputs_.savesToFolder(); })) {
            trap.step(140, [&] { prefix = inputs_.folderText() + sep; });
        } else if (trap.test(142, [&] { return inputs_.savesBesideSource(); })) {
            trap.step(144, [&] { prefix = folderOfPath(currentPath) + sep; });
        }

        const QString mode = trap.value(146, QString(), [&] { return inputs_.saveModeText(); });
        context.outputBase.reset();
        if (const auto choice = choiceFor(mode, x)) {
            if (!scheduled.expect(currentPath, *choice)) {
                planFrom(i + 1, last);
            }
            const bool whole = mode == kModeAllSlidesOneImage;
            const OutputClaims::Claim claim = claims.claim(prefix, currentPath, whole);
            if (!claim.clashed.isEmpty()) {
                context.outputBase = claim.base;
                dialogs_.message(OutputClaims::clashMessage(currentPath, claim, whole));
            }
        }
        if (mode == kModeEachSlide) {
            trap.step(148, [&] { saveEachSlideAsImage(context, currentPath, prefix); });
        } else if (mode == kModeAllSlidesOneImage) {
            trap.step(152, [&] { saveAllSlidesAsOneImage(context, currentPath, prefix); });
        } else if (mode == kModeFirstSlide) {
            trap.step(156, [&] { saveXSlideAsImage(context, currentPath, 1, prefix); });
        } else if (mode == kModeSecondSlide) {
            trap.step(160, [&] { saveXSlideAsImage(context, currentPath, 2, prefix); });
        } else if (mode == kModeXSlide) {
            trap.step(164,
                      [&] { saveXSlideAsImage(context, currentPath, toInteger16(x), prefix); });
        }
        trap.step(166, [] {});
    }
    trap.step(168, [&] { progress_.setBusy(false); });
    trap.step(170, [&] { progress_.setProgressValue(0); });
    trap.step(172, [&] { progress_.setProgressCaption(QStringLiteral("Progress Bar")); });
    trap.step(174, [&] { dialogs_.message(QStringLiteral("Done.")); });
}

}  // namespace dw
