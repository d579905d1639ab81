#pragma once

// The corpus decks the helper benchmarks measure on (the command-line ones use
// bench-decks.sh). Needs DW_SOURCE_DIR, the source tree, from the build.

#include <QDir>
#include <QString>
#include <QStringList>

namespace dw::bench {

// The shared corpus: DW_CORPUS, else beside the source tree.
inline QString benchCorpus() {
    return qEnvironmentVariableIsSet("DW_CORPUS")
               ? qEnvironmentVariable("DW_CORPUS")
               : QStringLiteral(DW_SOURCE_DIR "/../shared/corpus");
}

// Eleven decks of every kind in the corpus: .pptx, .ppt, .odp and .potx, 4:3, 16:9 and odd
// page sizes, charts and pictures.
inline QStringList benchDecks(const QString& corpus) {
    QStringList decks;
    for (const char* f :
         {"pptx/tika-various2.pptx", "pptx/oxsdk-o12typical.pptx", "pptx/pypptx-shapes-mixed.pptx",
          "pptx/poi-2411-performance-up.pptx", "pptx/automizer-chartex-waterfall.pptx",
          "ppt/poi-41246-1.ppt", "ppt/poi-59302-16x9.ppt", "odp/tika-odf13-16x9.odp",
          "odp/odfdo-background.odp", "pptx/shapecrawler-20x15in.pptx",
          "potx/oxsdk-salesproppres.potx"}) {
        decks << QDir(corpus).filePath(QString::fromLatin1(f));
    }
    return decks;
}

}  // namespace dw::bench
