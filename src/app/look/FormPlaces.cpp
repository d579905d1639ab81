/*
 * Places the main form's controls for a given client size, starting from the designed twip layout.
 * forSize clamps the size to leastSize, shares the width between the rows and the report panel
 * when the panel is shown, and then shifts or widens each control by the extra width and height.
 */
#include "app/look/FormPlaces.h"

#include <algorithm>

#include "app/look/Twips.h"

namespace dw {

namespace {

constexpr int kDesignedListHeight = 169;  // 2535 twips
constexpr int kMargin = 8;                // 120 twips

QRect wider(QRect r, int dx) {
    r.setWidth(r.width() + dx);
    return r;
}

// The designed places, the rows under the list moved down by dy and widened by dx.
FormPlaces designedPlaces(int dx, int dy) {
    // An odd dx is split unevenly: with dx 5 the left buttons widen by 2, and the right ones move
    // 2 and widen by 3, so each pair fills exactly dx.
    const int half = dx / 2;
    FormPlaces p;
    p.list = wider(twipsRect(120, 120, 7800, 2535), dx);
    // The list takes all the extra height, and every row under it moves down by the same dy.
    p.list.setHeight(p.list.height() + dy);
    p.addFiles = wider(twipsRect(120, 2750, 3840, 405).translated(0, dy), half);
    p.addFolder = wider(twipsRect(4080, 2750, 3840, 405).translated(half, dy), dx - half);
    p.clearList = wider(twipsRect(120, 3260, 3840, 405).translated(0, dy), half);
    p.samples = wider(twipsRect(4080, 3260, 3840, 405).translated(half, dy), dx - half);
    p.saveModeFrame = wider(twipsRect(120, 3705, 7800, 780).translated(0, dy), dx);
    // Built with a height of 0, so only its position and width come from here.
    p.saveModeBox =
        wider(QRect(twipsToPixels(240), twipsToPixels(300), twipsToPixels(7275), 0), dx);
    p.qualityFrame = wider(twipsRect(120, 4550, 7800, 885).translated(0, dy), dx);
    // The controls here and below that are placed without dy keep their designed height offset;
    // only the frames and the start and progress rows move down.
    p.slider = wider(twipsRect(120, 240, 7560, 540), dx);
    p.outputFrame = wider(twipsRect(120, 5490, 7800, 1815).translated(0, dy), dx);
    p.toFolder = twipsRect(240, 300, 3615, 255);
    p.folderFrame = wider(twipsRect(480, 510, 6840, 810), dx);
    p.folderEdit = wider(twipsRect(240, 300, 5670, 345), dx);
    // Browse keeps its size and moves right by dx, while the folder field beside it widens.
    p.browse = twipsRect(6000, 300, 600, 345).translated(dx, 0);
    p.besideSource = twipsRect(240, 1410, 3615, 255);
    p.start = wider(twipsRect(120, 7430, 7800, 405).translated(0, dy), dx);
    p.progress = wider(twipsRect(120, 7950, 7800, 405).translated(0, dy), dx);
    return p;
}

}  // namespace

QSize FormPlaces::leastSize(bool panelShown) {
    // The height allows for the list shrinking from its designed 169 pixels down to
    // kListLeastHeight, while every other row keeps its designed height.
    return {kDesigned.width() + (panelShown ? kPanelLeastWidth : 0),
            kDesigned.height() - kDesignedListHeight + kListLeastHeight};
}

FormPlaces FormPlaces::forSize(QSize client, bool panelShown) {
    const QSize least = leastSize(panelShown);
    // A client smaller than the least size is laid out as the least size, and controls past the
    // edge are cut off.
    const int width = std::max(client.width(), least.width());
    const int height = std::max(client.height(), least.height());
    // Beside the report the rows keep a little over half the width, never less than designed.
    int formWidth = width;
    if (panelShown) {
        // For a width of 1000 the rows get the larger of the designed width and 550, but never
        // more than 1000 less the panel's least width.
        formWidth =
            std::min(width - kPanelLeastWidth, std::max(kDesigned.width(), width * 11 / 20));
    }
    FormPlaces p = designedPlaces(formWidth - kDesigned.width(), height - kDesigned.height());
    if (panelShown) {
        // The panel fills the space right of the rows, with margins at the top, bottom and right
        // but none between it and the rows.
        p.panel = QRect(formWidth, kMargin, width - formWidth - kMargin, height - 2 * kMargin);
    }
    return p;
}

}  // namespace dw
