#include "conversion/CombineDirection.h"

namespace dw {

qint16& CombineDirection() {
    static qint16 direction = 1;
    return direction;
}

}  // namespace dw
