#include "util/YieldToEventLoop.h"

#include <QCoreApplication>

namespace dw {

void yieldToEventLoop() {
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::processEvents();
    }
}

}  // namespace dw
