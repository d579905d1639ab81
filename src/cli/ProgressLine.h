#pragma once

#include <optional>

#include <QString>

namespace dw::cli {

// How far a run is, as the progress line tells it.
struct ProgressCounts {
    long slidesDone = 0;   // pictures' slides rendered and taken so far
    long slidesKnown = 0;  // slides the run takes from the presentations counted so far
    int filesCounted = 0;  // presentations whose slides are known (opened, or failed)
    int filesDone = 0;
    int filesTotal = 0;
    double seconds = 0;  // since the run started
    QString current;     // the name of the presentation being converted
};

// The seconds the run still needs at its pace so far, once that can be told: some slides are
// done, some presentation has been counted and a second has gone by. Presentations not yet
// counted are taken to have as many slides as the counted ones have on average.
std::optional<double> remainingSeconds(const ProgressCounts& progress);

// The progress line for a terminal columns wide, never wider than columns - 1 (so that the
// terminal never wraps it, and the next line's "\r" rewrites it whole):
//   "37/105 slides  file 2/5  12.3 slides/s  0:07 left  talk.pptx"
// The slides counted so far end in "+" while presentations remain uncounted. Where the
// terminal is narrower, the name is shortened in the middle, and the rate, the file, the name
// and the time left are left out, in that order; the name keeps at least 12 columns while it
// is shown. A file name's control characters are shown as "?".
QString progressLine(const ProgressCounts& progress, int columns);

}  // namespace dw::cli
