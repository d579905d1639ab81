#pragma once

// The cost of requests to a helper, its CPU and its client's added up, for the benchmarks
// that compare helpers side by side.

#include <QElapsedTimer>

#include "ProcessCpu.h"
#include "helpers/HelperPresentationApp.h"
#include "helpers/OfficeAppFactory.h"

namespace dw::bench {

struct Cost {
    double cpuNs = 0, wallNs = 0;
    long count = 0;
};

// Measures one request: the helper's CPU and the calling thread's, and the wall time. The
// helper is asked for its process after the request too, since a request may replace it.
template <typename Request>
void measure(HelperPresentationApp& app, Cost& cost, Request request) {
    const pid_t pid = app.helperPid();
    const double helperBefore = processCpuNs(pid);
    const double clientBefore = threadCpuNs();
    QElapsedTimer wall;
    wall.start();
    request();
    cost.wallNs += static_cast<double>(wall.nsecsElapsed());
    cost.cpuNs += threadCpuNs() - clientBefore + processCpuNs(app.helperPid()) - helperBefore;
    ++cost.count;
}

// Starts a helper from factory and adds its start to cost: all of the new helper's CPU so
// far and the calling thread's.
inline std::unique_ptr<PresentationApp> startMeasured(OfficeAppFactory& factory, Cost& cost) {
    const double clientBefore = threadCpuNs();
    QElapsedTimer wall;
    wall.start();
    std::unique_ptr<PresentationApp> app = factory.create(kPresentationClassName);
    cost.wallNs += static_cast<double>(wall.nsecsElapsed());
    cost.cpuNs += threadCpuNs() - clientBefore +
                  processCpuNs(dynamic_cast<HelperPresentationApp&>(*app).helperPid());
    ++cost.count;
    return app;
}

}  // namespace dw::bench
