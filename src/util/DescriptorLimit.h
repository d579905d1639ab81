#pragma once

namespace dw {

// Raises this process's soft limit on open descriptors to its hard limit, as most tools that
// hold many files do: the usual desktop default (1024) is far below what the kernel allows a
// user, and a run, a scan or a busy service should not fail on it. Harmless where the two are
// already the same.
void raiseDescriptorLimit();

}  // namespace dw
