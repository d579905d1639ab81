/*
 * Runs work directly unless called on the application thread inside a running event loop. In that
 * case it runs on a std::async thread while this thread processes events every 5 ms until it
 * finishes.
 */
#include "util/RunBesideEventLoop.h"

#include <chrono>
#include <future>

#include <QCoreApplication>
#include <QThread>

namespace dw {

void runBesideEventLoop(const std::function<void()>& work) {
    const QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || QThread::currentThread() != app->thread() ||
        app->thread()->loopLevel() == 0) {
        work();
        return;
    }
    std::future<void> done = std::async(std::launch::async, work);
    while (done.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
        QCoreApplication::processEvents();
    }
    done.get();
}

}  // namespace dw
