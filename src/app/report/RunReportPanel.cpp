/*
 * Shows the run report: the first slide of the deck selected in the list, a tree with one row per
 * file of the run and its lines beneath, thumbnails of the selected row's pictures, and a footer.
 * The tree follows the report's signals: begun() rebuilds every row, entryChanged() refills one,
 * ended() refreshes the summary. Selecting a row hands its pictures to a PictureThumbnails reader,
 * whose thumbnails are added as they arrive; the slide preview is set from outside through
 * showDeckPreview(). Opening files and folders and the follow-on setting go through the actions
 * given at construction, each only when it was given.
 */
#include "app/report/RunReportPanel.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/preview/PictureThumbnails.h"
#include "app/report/RunReport.h"
#include "util/Paths.h"

namespace dw {

namespace {

// The preview label's fixed height; showDeckPreview() scales each image to fit it and the label's
// width.
constexpr int kPreviewHeight = 135;
// The box thumbnails are read into and the icons' size; the grid cell adds 28 and 36 pixels, 124 x
// 132, for spacing and the caption.
constexpr int kThumbnailSide = 96;
// Each thumbnail item keeps its picture's full path in this role, while its text is only the file
// name.
constexpr int kPathRole = Qt::UserRole;

QLabel* heading(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

}  // namespace

RunReportPanel::RunReportPanel(const RunReport& report, Actions actions, QWidget* parent)
    : QWidget(parent), report_(report), actions_(std::move(actions)) {
    setObjectName(QStringLiteral("RunReportPanel"));
    // Made before buildControls() and the first rebuild(), which calls load() on it; as a child of
    // the panel it goes with it, its destructor waiting for its thread.
    reader_ = new PictureThumbnails(QSize(kThumbnailSide, kThumbnailSide), this);
    connect(reader_, &PictureThumbnails::thumbnail, this, &RunReportPanel::addPictureThumbnail);
    buildControls();
    connect(&report_, &RunReport::begun, this, &RunReportPanel::rebuild);
    connect(&report_, &RunReport::entryChanged, this, &RunReportPanel::showEntry);
    connect(&report_, &RunReport::ended, this, &RunReportPanel::updateSummary);
    // The first fill, for a report that may already hold a run; from here the report's signals
    // keep the tree current.
    rebuild();
}

void RunReportPanel::buildControls() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    buildPreview(layout);
    buildRunEntries(layout);
    buildThumbnails(layout);
    buildFooter(layout);
}

// The heading with Hide, and the first slide of the deck selected in the list.
void RunReportPanel::buildPreview(QVBoxLayout* layout) {
    auto* top = new QHBoxLayout;
    top->addWidget(heading(QStringLiteral("Selected presentation"), this), 1);
    hide_ = new QToolButton(this);
    hide_->setObjectName(QStringLiteral("HideReport"));
    hide_->setText(QStringLiteral("Hide"));
    hide_->setToolTip(QStringLiteral("Hide this panel (Ctrl+R shows it again)"));
    hide_->setAccessibleName(QStringLiteral("Hide the run report"));
    connect(hide_, &QToolButton::clicked, this, &RunReportPanel::hideRequested);
    top->addWidget(hide_);
    layout->addLayout(top);

    previewImage_ = new QLabel(this);
    previewImage_->setObjectName(QStringLiteral("DeckPreview"));
    previewImage_->setAlignment(Qt::AlignCenter);
    previewImage_->setFixedHeight(kPreviewHeight);
    previewImage_->setAccessibleName(QStringLiteral("First slide of the selected presentation"));
    layout->addWidget(previewImage_);
    previewNote_ = new QLabel(
        QStringLiteral("Select a presentation in the list to see its first slide."), this);
    previewNote_->setObjectName(QStringLiteral("DeckPreviewNote"));
    previewNote_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(previewNote_);
}

// The run's summary and what became of each file.
void RunReportPanel::buildRunEntries(QVBoxLayout* layout) {
    layout->addWidget(heading(QStringLiteral("Last run"), this));
    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("RunSummary"));
    summary_->setWordWrap(true);
    summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(summary_);

    entries_ = new QTreeWidget(this);
    entries_->setObjectName(QStringLiteral("RunReport"));
    entries_->setAccessibleName(QStringLiteral("Run report"));
    entries_->setColumnCount(2);
    entries_->setHeaderLabels({QStringLiteral("File"), QStringLiteral("Outcome")});
    entries_->header()->setStretchLastSection(true);
    entries_->setTextElideMode(Qt::ElideMiddle);
    entries_->setUniformRowHeights(true);
    connect(entries_, &QTreeWidget::itemSelectionChanged, this, &RunReportPanel::selectionChanged);
    layout->addWidget(entries_, 3);
}

void RunReportPanel::buildThumbnails(QVBoxLayout* layout) {
    layout->addWidget(heading(QStringLiteral("Pictures of the selected file"), this));

    thumbnails_ = new QListWidget(this);
    thumbnails_->setObjectName(QStringLiteral("PictureThumbnails"));
    thumbnails_->setAccessibleName(QStringLiteral("Pictures of the selected presentation"));
    thumbnails_->setViewMode(QListView::IconMode);
    thumbnails_->setIconSize(QSize(kThumbnailSide, kThumbnailSide));
    thumbnails_->setResizeMode(QListView::Adjust);
    thumbnails_->setFlow(QListView::LeftToRight);
    thumbnails_->setWrapping(true);
    thumbnails_->setWordWrap(true);
    thumbnails_->setGridSize(QSize(kThumbnailSide + 28, kThumbnailSide + 36));
    thumbnails_->setMovement(QListView::Static);
    thumbnails_->setTextElideMode(Qt::ElideMiddle);
    thumbnails_->setToolTip(QStringLiteral("Double-click a picture to open it"));
    connect(thumbnails_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        if (actions_.openFile) {
            actions_.openFile(item->data(kPathRole).toString());
        }
    });
    layout->addWidget(thumbnails_, 2);
}

void RunReportPanel::buildFooter(QVBoxLayout* layout) {
    followOnBoxes_ = new QCheckBox(QStringLiteral("Show a box for every failure"), this);
    followOnBoxes_->setObjectName(QStringLiteral("FollowOnBoxes"));
    followOnBoxes_->setToolTip(QStringLiteral(
        "Off: each presentation shows only its first failure in a box; the failures that "
        "follow from it are listed here."));
    // Checked when no getter was given; otherwise the setting's current value.
    followOnBoxes_->setChecked(!actions_.followOnBoxes || actions_.followOnBoxes());
    connect(followOnBoxes_, &QCheckBox::toggled, this, [this](bool on) {
        if (actions_.setFollowOnBoxes) {
            actions_.setFollowOnBoxes(on);
        }
    });
    layout->addWidget(followOnBoxes_);

    openFolder_ = new QPushButton(QStringLiteral("Open output folder"), this);
    openFolder_->setObjectName(QStringLiteral("OpenOutputFolder"));
    openFolder_->setAutoDefault(true);
    connect(openFolder_, &QPushButton::clicked, this, &RunReportPanel::openOutputFolder);
    layout->addWidget(openFolder_);
}

// Every resize puts the first column back at 9/20 of the panel's width: 144 of 320 pixels.
void RunReportPanel::resizeEvent(QResizeEvent* event) {
    // The file's name and its outcome share the width; the user may move the divider.
    entries_->setColumnWidth(0, width() * 9 / 20);
    QWidget::resizeEvent(event);
}

void RunReportPanel::rebuild() {
    entries_->clear();
    thumbnails_->clear();
    // An empty load() bumps the reader's generation, so thumbnails still coming for the old
    // selection are dropped.
    reader_->load({});
    const auto& entries = report_.entries();
    for (const ReportEntry& entry : entries) {
        auto* item = new QTreeWidgetItem(entries_);
        fillItem(item, entry);
    }
    updateSummary();
}

// Refills only the changed row; when it is selected its thumbnails are loaded again, since the
// entry may now list pictures it did not before.
void RunReportPanel::showEntry(int index) {
    QTreeWidgetItem* item = entries_->topLevelItem(index);
    // Both the tree and the report must have this index.
    if (item == nullptr || static_cast<std::size_t>(index) >= report_.entries().size()) {
        return;
    }
    fillItem(item, report_.entries()[static_cast<std::size_t>(index)]);
    updateSummary();
    if (item->isSelected()) {
        selectionChanged();
    }
}

void RunReportPanel::fillItem(QTreeWidgetItem* item, const ReportEntry& entry) {
    item->setText(0, fileNameOfPath(entry.path));
    item->setToolTip(0, entry.path);
    item->setText(1, entry.outcomeText());
    item->setToolTip(1, entry.causeDetail.isEmpty() ? entry.outcomeText()
                                                    : entry.outcomeText() + QStringLiteral("\n(") +
                                                          entry.causeDetail + QLatin1Char(')'));
    // The lines under it, as they stand now: follow-on failures first come folded.
    qDeleteAll(item->takeChildren());
    // Each line becomes a child row spanning both columns, in the entry's order.
    for (const ReportLine& line : entry.lines) {
        auto* child = new QTreeWidgetItem(item);
        child->setText(0, line.text);
        child->setToolTip(0, line.text);
        child->setFirstColumnSpanned(true);
    }
}

void RunReportPanel::updateSummary() {
    const QString summary = report_.summary();
    // The summary is empty only before the first run.
    summary_->setText(summary.isEmpty() ? QStringLiteral("No run yet.") : summary);
    // Enabled only once some entry has written pictures.
    openFolder_->setEnabled(report_.wrotePictures());
}

void RunReportPanel::selectionChanged() {
    // Cleared first, since the reader's deliveries only add items; load() also drops what the
    // previous selection had not delivered.
    thumbnails_->clear();
    reader_->load(selectedPictures());
}

QStringList RunReportPanel::selectedPictures() const {
    QTreeWidgetItem* item = entries_->currentItem();
    if (item == nullptr || !item->isSelected()) {
        return {};
    }
    // A selected child line stands for its file: climb to the top-level row, whose index is the
    // report entry's.
    while (item->parent() != nullptr) {
        item = item->parent();
    }
    const int index = entries_->indexOfTopLevelItem(item);
    if (index < 0 || static_cast<std::size_t>(index) >= report_.entries().size()) {
        return {};
    }
    return report_.entries()[static_cast<std::size_t>(index)].pictures;
}

void RunReportPanel::addPictureThumbnail(const QString& file, const QImage& thumbnail) {
    auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(thumbnail)), fileNameOfPath(file),
                                     thumbnails_);
    item->setData(kPathRole, file);
    item->setToolTip(file);
}

void RunReportPanel::showDeckPreview(const QString& path, const QImage& image,
                                     const QString& note) {
    // A null image empties the picture; the note below is still set.
    if (image.isNull()) {
        previewImage_->clear();
    } else {
        // Fitted into the label's width and 135 pixels, proportions kept: a 240 x 180 slide in a
        // 300-pixel-wide label becomes 180 x 135.
        previewImage_->setPixmap(
            QPixmap::fromImage(image.scaled(previewImage_->width(), kPreviewHeight,
                                            Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }
    // One line under the picture; the whole of a long note is in its tooltip.
    const QString text = note.isEmpty() ? fileNameOfPath(path) : note;
    // The note takes the place of the file name and is cut to the label's width with an ellipsis.
    previewNote_->setText(
        previewNote_->fontMetrics().elidedText(text, Qt::ElideRight, previewNote_->width()));
    previewNote_->setToolTip(note.isEmpty() ? path : path + QStringLiteral("\n") + note);
}

void RunReportPanel::openOutputFolder() {
    // The selected deck's folder, or else where the run's first pictures went.
    QStringList pictures = selectedPictures();
    if (pictures.isEmpty()) {
        for (const ReportEntry& entry : report_.entries()) {
            if (!entry.pictures.isEmpty()) {
                pictures = entry.pictures;
                break;
            }
        }
    }
    // Nothing opens when no entry wrote pictures or no action was given; otherwise the folder of
    // the first picture.
    if (!pictures.isEmpty() && actions_.openFolder) {
        actions_.openFolder(folderOfPath(pictures.front()));
    }
}

}  // namespace dw
