#pragma once

#include <deque>
#include <functional>
#include <memory>

#include "conversion/presentation/PresentationApp.h"
#include "conversion/render/RenderScheduler.h"

namespace dw {

// The presentation application as the conversion procedures see it during a run, served from
// the render scheduler: "create" and "open" hand out what a helper learnt when it opened the
// presentation, each exported slide is the picture the helpers rendered ahead, and every
// failure carries the words it would have had from a helper of its own.
//
// The run plans the presentations it will convert, in order, so that rendering starts ahead;
// before each conversion it says which presentation comes next (expect). A plan that no longer
// matches (the list or the save mode changed while the run went on) is dropped.
class ScheduledApps : public PresentationAppFactory {
  public:
    ScheduledApps(RenderScheduler& scheduler, RenderScheduler::Pump pump,
                  std::function<void()> onSlide = {});
    ~ScheduledApps() override;

    void plan(const QString& path, const SlideChoice& choice);

    // The next conversion is of path with choice. False when the plan did not foresee it;
    // the plan is then empty and the run may plan the rest again.
    bool expect(const QString& path, const SlideChoice& choice);

    // Drops everything planned and not yet converted.
    void dropPlan();

    std::unique_ptr<PresentationApp> create(const QString& className) override;
    std::unique_ptr<PresentationApp> attach(const QString& className) override;

  private:
    RenderScheduler& scheduler_;
    RenderScheduler::Pump pump_;
    std::function<void()> onSlide_;
    std::deque<std::shared_ptr<RenderJob>> planned_;
    std::shared_ptr<RenderJob> next_;
};

}  // namespace dw
