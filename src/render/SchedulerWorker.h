#pragma once

#include <memory>
#include <optional>
#include <thread>

#include "helpers/PresentationApp.h"
#include "helpers/StartAbort.h"
#include "render/RenderScheduler.h"

namespace dw {

// One helper of the render scheduler: its thread and what it holds. The scheduler's lock
// guards every field but the thread.
struct RenderScheduler::Worker {
    std::thread thread;
    // The application a request of this worker's waits on now, so that a cancel can end it.
    PresentationApp* inFlight = nullptr;
    std::shared_ptr<RenderJob> inFlightJob;  // the presentation it is for (none: handing back)
    bool starting = false;                   // a helper is being started for it
    // While a helper is started for it: what ends that start, and the presentation it is
    // for (none: to be warm).
    StartAbort* startAbort = nullptr;
    std::shared_ptr<RenderJob> startFor;
    std::shared_ptr<RenderJob> job;        // the presentation its application has open
    std::unique_ptr<PresentationApp> app;  // without a job: warm, with no presentation
    // The slot of job claimed with the one rendered last and asked for ahead of it
    // (prepareSlide): this worker renders it next, whatever else there is to do.
    std::optional<std::size_t> ahead;
    // It rendered slides of job: it tells the job which fonts drew them when it leaves it.
    bool fontsDue = false;
    bool warmingFailed = false;

    HelperState seen() const { return {job, ahead, app != nullptr, warmingFailed}; }
};

}  // namespace dw
