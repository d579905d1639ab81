#include "util/YieldToEventLoop.h"

#include <QCoreApplication>
#include <QThread>

namespace dw {

void yieldToEventLoop() {
    // Only the thread that owns the event loop may turn it; elsewhere this is a no-op, so
    // code shared with worker threads can yield freely.
    const QCoreApplication* app = QCoreApplication::instance();
    if (app != nullptr && QThread::currentThread() == app->thread()) {
        QCoreApplication::processEvents();
    }
}

}  // namespace dw
