// Where the main window meets the report of its runs: the panel beside the list, the job it
// follows, the choice of boxes, and the word at the end of a run.
#include "app/MainWindow.h"
#include "app/preview/SlidePreviews.h"
#include "app/report/RunReportPanel.h"
#include "dialogs/Dialogs.h"
#include "job/ConversionJob.h"
#include "report/Failure.h"
#include "settings/SettingKeys.h"
#include "settings/SettingValues.h"
#include "settings/SettingsStore.h"

namespace dw {

void MainWindow::buildReportPanel() {
    RunReportPanel::Actions actions;
    actions.followOnBoxes = [this] { return followOnBoxes(); };
    actions.setFollowOnBoxes = [this](bool on) {
        services_.settings.writeSetting(settingKey::kFollowOnBoxes, truthWord(on));
    };
    actions.openFolder = [this](const QString& folder) { services_.dialogs.openFolder(folder); };
    actions.openFile = [this](const QString& file) {
        if (services_.openFile) {
            services_.openFile(file);
        }
    };
    reportPanel_ = new RunReportPanel(report_, std::move(actions), this);
    reportPanel_->hide();
    connect(reportPanel_, &RunReportPanel::hideRequested, this, [this] { showReport(false); });
    connect(fileList_, &QTreeWidget::itemSelectionChanged, this, &MainWindow::previewSelectedDeck);
}

void MainWindow::setPreviews(SlidePreviews* previews) {
    previews_ = previews;
    if (previews_ == nullptr) {
        return;
    }
    connect(
        previews_, &SlidePreviews::ready, this, [this](const QString& path, const QImage& image) {
            if (fileList_->currentItem() != nullptr && fileList_->currentItem()->text(0) == path) {
                reportPanel_->showDeckPreview(path, image, QString());
            }
        });
    connect(
        previews_, &SlidePreviews::failed, this, [this](const QString& path, const QString& why) {
            if (fileList_->currentItem() != nullptr && fileList_->currentItem()->text(0) == path) {
                reportPanel_->showDeckPreview(path, QImage(), QStringLiteral("No preview: ") + why);
            }
        });
}

void MainWindow::previewSelectedDeck() {
    // Only a deck the user selected: the list's current entry alone starts no helper.
    const QTreeWidgetItem* item = fileList_->currentItem();
    if (previews_ == nullptr || item == nullptr || !item->isSelected() || !reportShown_) {
        return;
    }
    const QString path = item->text(0);
    reportPanel_->showDeckPreview(path, QImage(),
                                  converting_ ? QStringLiteral("The preview comes after the run.")
                                              : QStringLiteral("Preparing the preview…"));
    previews_->request(path);
}

bool MainWindow::followOnBoxes() const {
    try {
        return toTruth(services_.settings.readSetting(settingKey::kFollowOnBoxes, truthWord(true)));
    } catch (const Failure&) {
        return true;  // a damaged value: every box, as at first
    }
}

void MainWindow::followJob(ConversionJob* job, const QStringList& files) {
    stopAsked_ = false;
    if (previews_ != nullptr) {
        previews_->pause();  // a run is never held up by a look at a deck
    }
    report_.begin(files);
    showReport(true);
    connect(job, &ConversionJob::fileStarted, &report_, &RunReport::fileStarted);
    connect(job, &ConversionJob::fileFinished, &report_, &RunReport::fileFinished);
}

void MainWindow::runEnded() {
    if (!report_.running()) {
        return;
    }
    report_.end(stopAsked_);
    if (previews_ != nullptr) {
        previews_->resume();
    }
    if (!isActiveWindow() && services_.notify) {
        services_.notify(report_.summary());
    }
}

}  // namespace dw
