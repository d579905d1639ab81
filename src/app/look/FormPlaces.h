#pragma once

#include <QRect>
#include <QSize>

namespace dw {

// Where the main window's controls go for a size of its client area. At the designed size
// (8040 x 8475 twips, 536 x 565 pixels) every control sits where it was designed; a taller
// window gives the list the extra height (a shorter one takes it from the list, down to a few
// rows, so that Start and the bar stay on screen), a wider one gives every row the extra width,
// and the report panel, when shown, takes the room beside them.
struct FormPlaces {
    // Child rectangles in the coordinates of their container, as the controls are nested.
    QRect list, addFiles, addFolder, clearList, samples;
    QRect saveModeFrame, saveModeBox;  // saveModeBox: its left, top and width (height: its own)
    QRect qualityFrame, slider;
    QRect outputFrame, toFolder, folderFrame, folderEdit, browse, besideSource;
    QRect start, progress;
    QRect panel;  // empty when the panel is not shown

    static constexpr QSize kDesigned{536, 565};
    static constexpr int kListLeastHeight = 56;  // a header and two rows
    static constexpr int kPanelLeastWidth = 320;

    // The least client size: the designed width (plus the panel's), the list at its least.
    static QSize leastSize(bool panelShown);
    static FormPlaces forSize(QSize client, bool panelShown);
};

}  // namespace dw
