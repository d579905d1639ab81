#include "job/FileResult.h"

namespace dw {

std::vector<StepFailure> FileResult::causes() const {
    std::vector<StepFailure> own;
    for (const StepFailure& failure : failures) {
        if (!failure.consequence) {
            own.push_back(failure);
        }
    }
    return own;
}

QString statusWord(FileResult::Status status) {
    switch (status) {
        case FileResult::Status::Converted:
            return QStringLiteral("converted");
        case FileResult::Status::Skipped:
            return QStringLiteral("skipped");
        case FileResult::Status::Failed:
            break;
    }
    return QStringLiteral("failed");
}

}  // namespace dw
