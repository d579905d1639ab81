#pragma once

#include <exception>

#include "report/Failure.h"

namespace dw {

// What a caught exception means as a failure: a Failure as it is; running out of memory as
// TooMuchMemory; anything else in plain words, with what the library said kept as the detail.
Failure caughtFailure(std::exception_ptr error);

}  // namespace dw
