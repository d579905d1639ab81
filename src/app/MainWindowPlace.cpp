// The main window's room and place: the controls follow its size, and its size and place
// are remembered (written a moment after the last move or resize, as every choice is written
// when it is made).
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QTimer>

#include "app/CaptionProgressBar.h"
#include "app/MainWindow.h"
#include "app/look/FormPlaces.h"
#include "app/report/RunReportPanel.h"
#include "report/Failure.h"
#include "settings/SettingKeys.h"
#include "settings/SettingValues.h"
#include "settings/SettingsStore.h"

namespace dw {

namespace {

constexpr int kPlaceWriteDelayMs = 400;

// A stored number, or nothing when the key is absent or holds no number.
std::optional<int> storedNumber(const SettingsStore& settings, const QString& key) {
    bool ok = false;
    const int value = settings.readSetting(key).toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

}  // namespace

void MainWindow::placeControls() {
    const FormPlaces p = FormPlaces::forSize(size(), reportShown_);
    // The column grows and shrinks with the list, never below its designed width.
    const int grow = p.list.width() - fileList_->width();
    if (grow != 0 && fileList_->columnCount() > 0 && fileList_->columnWidth(0) > 0) {
        fileList_->setColumnWidth(
            0, std::max(FileListView::kColumnWidth, fileList_->columnWidth(0) + grow));
    }
    fileList_->setGeometry(p.list);
    addFilesButton_->setGeometry(p.addFiles);
    addFolderButton_->setGeometry(p.addFolder);
    clearListButton_->setGeometry(p.clearList);
    samplesButton_->setGeometry(p.samples);
    saveModeFrame_->setGeometry(p.saveModeFrame);
    saveModeBox_->setGeometry(p.saveModeBox.x(), p.saveModeBox.y(), p.saveModeBox.width(),
                              saveModeBox_->sizeHint().height());
    qualityFrame_->setGeometry(p.qualityFrame);
    qualitySlider_->setGeometry(p.slider);
    outputFrame_->setGeometry(p.outputFrame);
    toFolderOption_->setGeometry(p.toFolder);
    folderFrame_->setGeometry(p.folderFrame);
    folderEdit_->setGeometry(p.folderEdit);
    browseButton_->setGeometry(p.browse);
    besideSourceOption_->setGeometry(p.besideSource);
    startButton_->setGeometry(p.start);
    progressBar_->setGeometry(p.progress);
    reportPanel_->setVisible(reportShown_);
    if (reportShown_) {
        reportPanel_->setGeometry(p.panel);
    }
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    placeControls();
    storePlaceSoon();
    QWidget::resizeEvent(event);
}

void MainWindow::moveEvent(QMoveEvent* event) {
    storePlaceSoon();
    QWidget::moveEvent(event);
}

void MainWindow::showReport(bool shown) {
    if (shown == reportShown_) {
        return;
    }
    reportShown_ = shown;
    services_.settings.writeSetting(settingKey::kReportShown, truthWord(shown));
    setMinimumSize(FormPlaces::leastSize(shown));
    // The window makes room for the panel beside the list, as far as the screen allows, and
    // gives it back when the panel goes.
    const int panel = FormPlaces::kPanelLeastWidth + 40;
    if (!isMaximized() && !isFullScreen()) {
        int wanted = shown ? std::max(width(), FormPlaces::kDesigned.width() + panel)
                           : std::max(FormPlaces::kDesigned.width(), width() - panel);
        if (const QScreen* at = screen()) {
            wanted = std::min(wanted, std::max(minimumWidth(), at->availableGeometry().width()));
        }
        resize(wanted, height());
    }
    placeControls();
    if (shown) {
        previewSelectedDeck();
    }
}

void MainWindow::restorePlace() {
    const SettingsStore& settings = services_.settings;
    bool shown = false;
    try {
        shown = toTruth(settings.readSetting(settingKey::kReportShown, truthWord(false)));
    } catch (const Failure&) {
        shown = false;  // a damaged value: the panel as at first
    }
    reportShown_ = shown;
    setMinimumSize(FormPlaces::leastSize(shown));
    const auto width = storedNumber(settings, settingKey::kWindowWidth);
    const auto height = storedNumber(settings, settingKey::kWindowHeight);
    const auto left = storedNumber(settings, settingKey::kWindowLeft);
    const auto top = storedNumber(settings, settingKey::kWindowTop);
    QSize wanted = size().expandedTo(minimumSize());
    if (width && height) {
        wanted = QSize(*width, *height).expandedTo(minimumSize());
    }
    // A place on a screen that is no longer there (or a size larger than any) is not kept.
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (left && top) {
        if (const QScreen* at = QGuiApplication::screenAt(QPoint(*left, *top) + QPoint(40, 20))) {
            screen = at;
        }
    }
    if (screen != nullptr) {
        const QRect room = screen->availableGeometry();
        wanted = wanted.boundedTo(room.size()).expandedTo(minimumSize());
        if (left && top && room.contains(QPoint(*left, *top) + QPoint(40, 20))) {
            // The inside of the window, as stored: a place that counts the frame would move
            // the window down by its title bar at every start.
            setGeometry(QRect(QPoint(*left, *top), wanted));
        }
    }
    resize(wanted);
    placeControls();
    try {
        if (toTruth(settings.readSetting(settingKey::kWindowMaximized, truthWord(false)))) {
            setWindowState(windowState() | Qt::WindowMaximized);
        }
    } catch (const Failure&) {
    }
}

void MainWindow::storePlaceSoon() {
    if (placeWriter_ == nullptr) {
        placeWriter_ = new QTimer(this);
        placeWriter_->setSingleShot(true);
        placeWriter_->setInterval(kPlaceWriteDelayMs);
        connect(placeWriter_, &QTimer::timeout, this, &MainWindow::writePlace);
    }
    if (isVisible()) {
        placeWriter_->start();
    }
}

void MainWindow::storePlace() {
    if (placeWriter_ != nullptr && placeWriter_->isActive()) {
        placeWriter_->stop();
        writePlace();
    }
}

void MainWindow::writePlace() {
    const SettingsStore& settings = services_.settings;
    const bool maximized = isMaximized();
    settings.writeSetting(settingKey::kWindowMaximized, truthWord(maximized));
    const QRect normal = maximized ? normalGeometry() : geometry();
    if (normal.isValid()) {
        settings.writeSetting(settingKey::kWindowLeft, QString::number(normal.x()));
        settings.writeSetting(settingKey::kWindowTop, QString::number(normal.y()));
        settings.writeSetting(settingKey::kWindowWidth, QString::number(normal.width()));
        settings.writeSetting(settingKey::kWindowHeight, QString::number(normal.height()));
    }
}

}  // namespace dw
