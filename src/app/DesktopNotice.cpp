/*
 * Each tell marks the window for attention and, where the desktop has a tray, shows a message from
 * a tray icon made on first use. An event filter on the window hides that icon once the window
 * becomes active again, and clicking the message or the icon brings the window back.
 */
#include "app/DesktopNotice.h"

#include <QApplication>
#include <QEvent>
#include <QSystemTrayIcon>
#include <QWidget>

#include "util/ApplicationTitle.h"

namespace dw {

namespace {

constexpr int kMessageMs = 8000;

}  // namespace

DesktopNotice::DesktopNotice(QWidget& window) : QObject(&window), window_(window) {
    window_.installEventFilter(this);
}

void DesktopNotice::tell(const QString& text) {
    QApplication::alert(&window_);
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        return;
    }
    // The icon is made and connected only once and is owned by this object, so later notices reuse
    // it rather than adding icons or doubling the connections.
    if (tray_ == nullptr) {
        tray_ = new QSystemTrayIcon(window_.windowIcon(), this);
        tray_->setToolTip(applicationTitle());
        connect(tray_, &QSystemTrayIcon::messageClicked, this, &DesktopNotice::bringWindow);
        connect(tray_, &QSystemTrayIcon::activated, this, &DesktopNotice::bringWindow);
    }
    tray_->show();
    tray_->showMessage(applicationTitle(), text, QSystemTrayIcon::Information, kMessageMs);
}

bool DesktopNotice::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_ && event->type() == QEvent::ActivationChange && tray_ != nullptr &&
        window_.isActiveWindow()) {
        tray_->hide();
    }
    return QObject::eventFilter(watched, event);
}

void DesktopNotice::bringWindow() {
    window_.showNormal();
    window_.raise();
    window_.activateWindow();
}

}  // namespace dw
