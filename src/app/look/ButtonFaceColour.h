#pragma once

class QWidget;

namespace dw {

// Gives a window, and every option button, check box, frame and label on it, the system's
// button-face colour as background. Other controls keep their own colours.
void applyButtonFaceColour(QWidget& window);

}  // namespace dw
