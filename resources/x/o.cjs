/* Dapplewick's skin: a Qt style sheet, applied when this file sits in x/ beside the program.
   Delete or rename it to get the plain platform look. */

QWidget#Form1, QDialog {
    background-color: #eef2f7;
    color: #1d2a3a;
}

QGroupBox {
    background-color: #f7f9fc;
    border: 1px solid #b9c6d6;
    border-radius: 4px;
    margin-top: 8px;
}
QGroupBox::title {
    subcontrol-origin: margin;
    subcontrol-position: top left;
    left: 8px;
    padding: 0 4px;
    color: #2f4b7c;
}
QGroupBox#Frame4 {
    background-color: transparent;
    margin-top: 0px;
}

QRadioButton {
    background-color: transparent;
    spacing: 6px;
}
QRadioButton::indicator {
    width: 12px;
    height: 12px;
    border-radius: 7px;
    border: 1px solid #4a6fa5;
    background-color: #ffffff;
}
QRadioButton::indicator:checked {
    background-color: qradialgradient(cx:0.5, cy:0.5, radius:0.5, fx:0.5, fy:0.5,
                                      stop:0 #2f4b7c, stop:0.5 #2f4b7c, stop:0.6 #ffffff,
                                      stop:1 #ffffff);
}
QRadioButton::indicator:disabled {
    border-color: #9aaac0;
}
QRadioButton:disabled, QLineEdit:disabled {
    color: #8a96a6;
}

QPushButton {
    color: #ffffff;
    background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #4a6fa5, stop:1 #2f4b7c);
    border: 1px solid #243a60;
    border-radius: 4px;
    padding: 0px 2px;
}
QPushButton:hover {
    background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #5b82bb, stop:1 #3a5a92);
}
QPushButton:pressed {
    background-color: #243a60;
}
QPushButton:disabled {
    color: #d5dbe4;
    background-color: #9aaac0;
    border-color: #8796ad;
}
QPushButton:focus {
    border: 1px solid #f6c445;
}

QTreeView, QLineEdit {
    background-color: #ffffff;
    border: 1px solid #b9c6d6;
    border-radius: 3px;
    selection-background-color: #4a6fa5;
}
QLineEdit {
    padding: 1px 4px;
}
QHeaderView::section {
    background-color: #dfe6f0;
    color: #2f4b7c;
    border: none;
    border-right: 1px solid #b9c6d6;
    border-bottom: 1px solid #b9c6d6;
    padding: 3px 6px;
}

/* Scroll bars as the rest of the desktop draws them: a light trough and a darker thumb that
   darkens further under the pointer. No arrow buttons; the thumb and the trough do it all. */
QScrollBar:vertical {
    background: #eef2f7;
    width: 14px;
    margin: 0px;
    border-left: 1px solid #dfe6f0;
}
QScrollBar:horizontal {
    background: #eef2f7;
    height: 14px;
    margin: 0px;
    border-top: 1px solid #dfe6f0;
}
QScrollBar::handle:vertical {
    min-height: 24px;
}
QScrollBar::handle:horizontal {
    min-width: 24px;
}
QScrollBar::handle {
    background: #9aaac0;
    border-radius: 4px;
    margin: 2px;
}
QScrollBar::handle:hover {
    background: #6f86a8;
}
QScrollBar::handle:pressed {
    background: #4a6fa5;
}
QScrollBar::add-line, QScrollBar::sub-line {
    width: 0px;
    height: 0px;
    border: none;
}
QScrollBar::add-page, QScrollBar::sub-page {
    background: none;
}

QSlider::groove:horizontal {
    height: 6px;
    background: #d3dce8;
    border-radius: 3px;
}
QSlider::sub-page:horizontal {
    background: #4a6fa5;
    border-radius: 3px;
}
QSlider::handle:horizontal {
    width: 14px;
    margin: -6px 0;
    border-radius: 7px;
    background: #f6c445;
    border: 1px solid #b8902a;
}

QProgressBar {
    background-color: #ffffff;
    border: 1px solid #b9c6d6;
    border-radius: 4px;
    text-align: center;
    color: #1d2a3a;
}
QProgressBar::chunk {
    background-color: #8fc1e3;
    border-radius: 3px;
}

QToolTip {
    color: #1d2a3a;
    background-color: #fff8dc;
    border: 1px solid #b8902a;
}

/* Where the keyboard is: the list and the slider show it as the buttons do. */
QTreeView:focus {
    border: 1px solid #e0a800;
}
QSlider::handle:horizontal:focus {
    background: #e0a800;
    border: 2px solid #1d2a3a;
}
