#pragma once

#include <QString>
#include <QStringList>

#include "conversion/RunPorts.h"
#include "conversion/SaveModes.h"
#include "settings/Failure.h"

namespace dw::test {

// The window's controls as plain values, for ConversionRun.
class RunWindow : public RunInputs, public RunProgress {
  public:
    QStringList list;
    QString mode = kModeEachSlide;
    bool option1 = true;  // into folder; otherwise next to each source
    QString folder;
    quint8 quality = 85;

    int ListCount() override { return static_cast<int>(list.size()); }
    // The index is 1-based; 0 or anything past the count throws Failure with code 9.
    QString ListPathAt(int index) override {
        if (index < 1 || index > list.size()) {
            throw Failure(QStringLiteral("Index out of bounds"), 9);
        }
        return list[index - 1];
    }
    QString SaveModeText() override { return mode; }
    bool Option1Selected() override { return option1; }
    bool Option2Selected() override { return !option1; }
    QString FolderText() override { return folder; }
    quint8 Quality() override { return quality; }
    void SetProgressValue(double) override {}
    void SetProgressCaption(const QString&) override {}
    void SetBusy(bool) override {}
};

}  // namespace dw::test
