/*
 * Paints a window and the plain containers and labels among its descendants with the window
 * palette's button colour.
 */
#include "app/look/ButtonFaceColour.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPalette>
#include <QRadioButton>
#include <QWidget>

namespace dw {

namespace {

void paint(QWidget& widget, const QColor& colour) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, colour);
    widget.setPalette(palette);
    // Without auto-fill a child widget paints no background, and the palette colour would never
    // show.
    widget.setAutoFillBackground(true);
}

bool takesButtonFace(const QWidget* widget) {
    // QLabel is a QFrame; a QAbstractScrollArea (lists, text areas) is one too and keeps its
    // own colours.
    return qobject_cast<const QRadioButton*>(widget) != nullptr ||
           qobject_cast<const QCheckBox*>(widget) != nullptr ||
           qobject_cast<const QGroupBox*>(widget) != nullptr ||
           qobject_cast<const QLabel*>(widget) != nullptr ||
           (widget->metaObject() == &QFrame::staticMetaObject);
}

}  // namespace

void applyButtonFaceColour(QWidget& window) {
    // The colour is read once, before anything is painted, so every widget gets the same value.
    const QColor face = window.palette().color(QPalette::Button);
    paint(window, face);
    // findChildren searches at every depth, so controls inside frames and group boxes are painted
    // too.
    const QList<QWidget*> children = window.findChildren<QWidget*>();
    for (QWidget* child : children) {
        if (takesButtonFace(child)) {
            paint(*child, face);
        }
    }
}

}  // namespace dw
