#pragma once

#include <functional>
#include <set>

namespace dw {

// Which "Application Error" boxes a run shows. By default every one, in the order the steps
// fail; when the user asks for fewer boxes, only the first of each file, its other failures
// being left to the run report. A file that has shown its box shows no other, even when the
// choice is changed in the middle of the run.
class FailureBoxes {
  public:
    // followOnBoxes: asked at each failure; true (the default) shows every box.
    explicit FailureBoxes(std::function<bool()> followOnBoxes = {});

    // A run starts: no file has shown a box yet.
    void startRun();
    // A failure of file (its place in the run) is to be told: whether it gets a box.
    bool shows(int file);

  private:
    std::function<bool()> followOnBoxes_;
    std::set<int> boxed_;
};

}  // namespace dw
