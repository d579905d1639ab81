/*
 * Stands in for the window in ConversionRun tests: its public fields are read back through the
 * RunInputs overrides, and the RunProgress calls do nothing.
 */
#pragma once

#include <QString>
#include <QStringList>

#include "app/run/RunPorts.h"
#include "job/SaveModes.h"
#include "report/Failure.h"

namespace dw::test {

// The window's controls as plain values, for ConversionRun.
class RunWindow : public RunInputs, public RunProgress {
  public:
    QStringList list;
    QString mode = kModeEachSlide;
    bool option1 = true;  // into folder; otherwise next to each source
    QString folder;
    quint8 jpgQuality = 85;

    int listCount() override { return static_cast<int>(list.size()); }
    // Positions count from 1: with two paths, 1 and 2 are valid while 0 or 3 throw the
    // out-of-bounds Failure.
    QString listPathAt(int index) override {
        if (index < 1 || index > list.size()) {
            throw Failure(QStringLiteral("Index out of bounds"), 9);
        }
        return list[index - 1];
    }
    QString saveModeText() override { return mode; }
    // Both answers come from option1, so exactly one of them is true at any time.
    bool savesToFolder() override { return option1; }
    bool savesBesideSource() override { return !option1; }
    QString folderText() override { return folder; }
    quint8 quality() override { return jpgQuality; }
    void setProgressValue(double) override {}
    void setProgressCaption(const QString&) override {}
    void setBusy(bool) override {}
};

}  // namespace dw::test
