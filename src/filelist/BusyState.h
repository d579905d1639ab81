#pragma once

namespace dw {

// The main window's busy (hourglass) pointer. The conversion run and the folder scan set it
// while they work; the list only reads it, to ignore removal and "Clear List" meanwhile.
// Form1 implements it with its own cursor: SetBusy(true) shows Qt::WaitCursor, SetBusy(false)
// returns to the default pointer, IsBusy() tells whether the wait pointer is showing.
class BusyState {
  public:
    virtual ~BusyState() = default;
    virtual bool IsBusy() const = 0;
    virtual void SetBusy(bool busy) = 0;
};

// A plain flag, for the command line and for tests.
class FlagBusyState : public BusyState {
  public:
    bool IsBusy() const override { return busy_; }
    void SetBusy(bool busy) override { busy_ = busy; }

  private:
    bool busy_ = false;
};

}  // namespace dw
