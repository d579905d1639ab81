#include "util/YieldToEventLoop.h"

#include <QCoreApplication>

namespace dw {

void YieldToEventLoop() {
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::processEvents();
    }
}

}  // namespace dw
