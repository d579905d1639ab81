/*
 * Turns the start arguments into absolute native paths and, when any remain, hands them to one
 * background scan.
 */
#include "filelist/StartPaths.h"

#include <QDir>
#include <QFileInfo>

#include "filelist/BackgroundScans.h"
#include "filelist/DroppedPaths.h"

namespace dw {

void addStartPaths(const QStringList& arguments, BackgroundScans& scans) {
    QStringList paths;
    // Index 0 is the program itself; empty arguments are skipped.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (!arguments.at(i).isEmpty()) {
            paths << QDir::toNativeSeparators(QFileInfo(arguments.at(i)).absoluteFilePath());
        }
    }
    if (!paths.isEmpty()) {
        // paths is captured by value because the scan runs after this returns.
        scans.start([paths](FileList& found, FailureSink& failures) {
            expandDroppedPaths(paths, found, failures);
        });
    }
}

}  // namespace dw
