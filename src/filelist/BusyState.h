#pragma once

namespace dw {

// The main window's busy (hourglass) pointer. The conversion run and the folder scan set it
// while they work; the list only reads it, to ignore removal and "Clear List" meanwhile.
// MainWindow implements it with its own cursor: setBusy(true) shows Qt::WaitCursor, setBusy(false)
// returns to the default pointer, isBusy() tells whether the wait pointer is showing.
class BusyState {
  public:
    virtual ~BusyState() = default;
    virtual bool isBusy() const = 0;
    virtual void setBusy(bool busy) = 0;
};

// A plain flag, for the command line and for tests.
class FlagBusyState : public BusyState {
  public:
    bool isBusy() const override { return busy_; }
    void setBusy(bool busy) override { busy_ = busy; }

  private:
    bool busy_ = false;
};

}  // namespace dw
