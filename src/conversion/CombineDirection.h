#pragma once

#include <QtGlobal>

namespace dw {

// The program-wide stitching direction: 1 top to bottom, 2 left to right. The run sets it to
// 1 before it asks, the direction dialog may set it, the whole-presentation mode reads it.
qint16& combineDirection();

}  // namespace dw
