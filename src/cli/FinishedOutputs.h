#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

namespace dw::cli {

struct CliOptions;

// What --skip-existing looks at: whether an earlier run converted a presentation, in the mode
// and with the slides of this run, to the end. Every picture says which slides of how many
// its conversion writes; the conversion finished when every one of them is there and newer
// than the presentation. Costs a look at the output folders (each listed once) and a few
// bytes of one picture, never a LibreOffice start.
class FinishedOutputs {
  public:
    explicit FinishedOutputs(const CliOptions& options) : options_(options) {}

    // True, with the pictures' names in outputs, when source's pictures under prefix + base
    // are all there.
    bool finished(const QString& source, const QString& prefix, const QString& base,
                  QStringList* outputs);

  private:
    const QSet<QString>& namesIn(const QString& folder);

    const CliOptions& options_;
    QHash<QString, QSet<QString>> listings_;
};

}  // namespace dw::cli
