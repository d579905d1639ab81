#pragma once

#include <memory>

#include "helpers/HelperPool.h"
#include "helpers/OfficeOptions.h"
#include "helpers/PresentationApp.h"

namespace dw {

// The factory the program uses: "PowerPoint.Application" is a helper process from a pool of
// its own. One factory per thread that converts; it keeps no state outside itself, so
// factories on several threads run side by side. Its destructor ends its idle helpers; a
// helper still held by an application object ends when that object goes.
class OfficeAppFactory : public PresentationAppFactory {
  public:
    explicit OfficeAppFactory(OfficeOptions options);
    ~OfficeAppFactory() override;

    std::unique_ptr<PresentationApp> create(const QString& className) override;
    std::unique_ptr<PresentationApp> createAbortable(const QString& className,
                                                     const StartAbort& abort) override;
    // Every helper has its own profile, so a LibreOffice the user runs is never ours to
    // attach to: always fails, unless the synthetic backend was told to pretend.
    std::unique_ptr<PresentationApp> attach(const QString& className) override;
    void endIdle() override { pool_->endIdle(); }

    const OfficeOptions& options() const { return options_; }
    HelperPool& pool() { return *pool_; }

  private:
    OfficeOptions options_;
    // Why LibreOffice cannot serve (not found): create() fails with it before starting anything.
    QString missing_;
    std::shared_ptr<HelperPool> pool_;
};

// Chooses the backend from the options, then DW_OFFICE_BACKEND (see OfficeOptions.h).
// Never throws: an unusable choice shows as a failing create().
std::unique_ptr<PresentationAppFactory> makePresentationAppFactory(OfficeOptions options = {});

}  // namespace dw
