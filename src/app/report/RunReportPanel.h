#pragma once

#include <functional>

#include <QWidget>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;

namespace dw {

class PictureThumbnails;
class RunReport;
struct ReportEntry;

// The panel beside the list: a look at the deck selected in the list, the report of the last
// run (each file with its outcome, the failures that followed the first one folded under it,
// and a summary line), the pictures of the converted deck selected in it, the choice of boxes
// for follow-on failures, and "Open output folder".
class RunReportPanel : public QWidget {
    Q_OBJECT

  public:
    struct Actions {
        std::function<bool()> followOnBoxes;
        std::function<void(bool)> setFollowOnBoxes;
        std::function<void(const QString& folder)> openFolder;
        std::function<void(const QString& file)> openFile;
    };

    RunReportPanel(const RunReport& report, Actions actions, QWidget* parent = nullptr);

    // The look at the deck selected in the list: its first slide, or a word why there is none.
    void showDeckPreview(const QString& path, const QImage& image, const QString& note);
    // A thumbnail of one of the selected entry's pictures, as it is loaded.
    void addPictureThumbnail(const QString& file, const QImage& thumbnail);

    // The pictures of the entry selected in the report (none: nothing selected).
    QStringList selectedPictures() const;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  Q_SIGNALS:
    // The user closed the panel.
    void hideRequested();

  private:
    void buildControls();
    void buildPreview(QVBoxLayout* layout);
    void buildRunEntries(QVBoxLayout* layout);
    void buildThumbnails(QVBoxLayout* layout);
    void buildFooter(QVBoxLayout* layout);
    void rebuild();
    void showEntry(int index);
    void fillItem(QTreeWidgetItem* item, const ReportEntry& entry);
    void updateSummary();
    void selectionChanged();
    void openOutputFolder();

    const RunReport& report_;
    Actions actions_;
    QLabel* previewImage_ = nullptr;
    QLabel* previewNote_ = nullptr;
    QLabel* summary_ = nullptr;
    QTreeWidget* entries_ = nullptr;
    QListWidget* thumbnails_ = nullptr;
    QCheckBox* followOnBoxes_ = nullptr;
    QPushButton* openFolder_ = nullptr;
    QToolButton* hide_ = nullptr;
    PictureThumbnails* reader_ = nullptr;
};

}  // namespace dw
