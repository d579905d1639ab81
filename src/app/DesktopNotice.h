#pragma once

#include <QObject>
#include <QString>

class QSystemTrayIcon;
class QWidget;

namespace dw {

// Tells the user, who is elsewhere on the desktop, that a run has ended. The window asks for
// attention (its entry in the task bar is marked) on every desktop; where the desktop has a
// system tray, a message comes from an icon there too (Qt's tray icon: no service of ours),
// shown until the window is active again. Clicking the message or the icon brings the window.
class DesktopNotice : public QObject {
    Q_OBJECT

  public:
    explicit DesktopNotice(QWidget& window);

    void tell(const QString& text);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void bringWindow();

    QWidget& window_;
    QSystemTrayIcon* tray_ = nullptr;
};

}  // namespace dw
