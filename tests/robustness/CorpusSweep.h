#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "support/QtPrinters.h"

namespace dw::test {

// One deck of the shared corpus, as its MANIFEST.tsv describes it.
struct CorpusDeck {
    QString relativePath;
    QString kind;                       // pptx, ppt, odp ...
    std::optional<int> manifestSlides;  // "slides=N" in the notes, when given
};
std::vector<CorpusDeck> readCorpusManifest(const QString& corpusFolder);

// The outcome of one deck through dapplewick-cli, one process per deck.
struct SweepRow {
    QString file;
    QString mode;     // "each" or "all"
    QString outcome;  // "converted", "reported", "CRASHED" ...
    QString detail;   // slide count or picture size, or the first report's text
    double seconds = 0;
    int exitCode = -1;
    QStringList problems;  // broken promises; empty when the deck was handled soundly
};

// Converts every deck with `dapplewick-cli -m <mode>` (two decks at a time), each with a
// fresh output folder and TMPDIR, and checks what each run left behind.
std::vector<SweepRow> sweepCorpus(const QString& corpusFolder, const std::vector<CorpusDeck>& decks,
                                  const QString& mode, int timeoutSeconds);

// The table as Markdown, printed and written to corpus-sweep-<name>.md in the current folder.
void publishSweepTable(const std::vector<SweepRow>& rows, const QString& name);

}  // namespace dw::test
