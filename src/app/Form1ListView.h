#pragma once

// The file list widget Form1 shows as ListView1. The alias keeps the widget's type apart from
// the member that carries the control's name.

#include "filelist/ListView1.h"

namespace dw {

using Form1ListView = ListView1;

}  // namespace dw
