#pragma once

#include <cstdio>

#include "dialogs/Dialogs.h"

namespace dw::bench {

// Dialogs for benchmarks: failure reports go to standard error and are counted; every
// question gets its default answer.
class BenchDialogs : public Dialogs {
  public:
    int errors = 0;
    void message(const QString&) override {}
    bool askYesNo(const QString&) override { return true; }
    void applicationError(const QString& text) override {
        ++errors;
        std::fprintf(stderr, "%s\n", qPrintable(text));
    }
    QString inputBox(const QString&, const QString&, const QString&) override { return {}; }
    QString openFiles(const QString&, const QString&) override { return {}; }
    QString pickFolder(const QString&, const QString&) override { return {}; }
    std::optional<qint16> chooseDirection() override { return std::nullopt; }
    void openFolder(const QString&) override {}
};

}  // namespace dw::bench
