#pragma once

#include <QProgressBar>
#include <QString>

namespace dw {

// A progress bar that shows a caption of its own choosing on the bar ("Progress Bar" at rest,
// "Processing: name" during a run) instead of a percentage; the caption is shown as it is,
// with no "%" placeholders.
class CaptionProgressBar : public QProgressBar {
    Q_OBJECT

  public:
    explicit CaptionProgressBar(QWidget* parent = nullptr);

    void setCaption(const QString& caption);
    const QString& caption() const { return caption_; }
    QString text() const override { return caption_; }

  private:
    QString caption_;
};

}  // namespace dw
