#pragma once

#include <QStringList>

namespace dw {

class FailureSink;
class FolderLister;

// The folder walk. folders holds folder paths that end in the separator; on return it holds
// the entries it held on entry, less those whose subfolders could not be listed (permission
// denied or vanished), followed by every accepted folder below them, level by level
// (breadth-first: A, A/B, A/C, A/B/D). Hidden system folders (dot-folders) and folders whose
// names hold control characters or "?" are left out with everything below them; paths of 260
// characters or more are kept but not descended. Failures are reported with the walk's own
// location text.
void collectSubfolders(QStringList& folders, bool recurse, FailureSink& failures,
                       FolderLister& lister);
void collectSubfolders(QStringList& folders, bool recurse, FailureSink& failures);

}  // namespace dw
