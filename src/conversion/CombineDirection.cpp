#include "conversion/CombineDirection.h"

namespace dw {

qint16& combineDirection() {
    static qint16 direction = 1;
    return direction;
}

}  // namespace dw
