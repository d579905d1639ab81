/*
 * Turns the file dialog's answers into the text the rest of the program reads, and turns
 * pipe-written filters into the form Qt's file dialog takes; joinOpenSelection throws when that
 * text is too long.
 */
#include "app/OpenSelection.h"

#include <QDir>

#include "report/Failure.h"
#include "util/Paths.h"

namespace dw {

QString joinOpenSelection(const QStringList& files) {
    if (files.isEmpty()) {
        return {};
    }
    QString text;
    if (files.size() == 1) {
        text = QDir::toNativeSeparators(files.front());
    } else {
        // Only the first file's folder is used, and every file then gives just its bare name, so
        // the list assumes one shared folder.
        QString folder = folderOfPath(QDir::toNativeSeparators(files.front()));
        if (folder.size() > 1) {
            // Drops the trailing separator: "C:\Docs\" becomes "C:\Docs", while a bare "/" keeps
            // its only character.
            folder.chop(1);  // the root keeps its separator
        }
        QStringList parts{folder};
        for (const QString& file : files) {
            parts << fileNameOfPath(QDir::toNativeSeparators(file));
        }
        text = parts.join(QChar(u'\0'));
    }
    // The length is counted in QChars, NULs included; an empty list returns earlier and is never
    // checked.
    if (text.size() > kOpenFilesBufferSize) {
        throw Failure(QStringLiteral("The file name buffer is too small."), kErrBufferTooSmall);
    }
    return text;
}

QString fileDialogFilter(const QString& pipeFilter) {
    const QStringList parts = pipeFilter.split(QLatin1Char('|'));
    QStringList filters;
    // Reads pairs. "Decks|*.ppt;*.pptx|" splits into three parts, so only i = 0 runs and it gives
    // "Decks (*.ppt *.pptx)"; the trailing empty part is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& description = parts.at(i);
        const QString pattern =
            QString(parts.at(i + 1)).replace(QLatin1Char(';'), QLatin1Char(' '));
        if (description.isEmpty() && pattern.isEmpty()) {
            continue;
        }
        // The check uses the space-joined pattern, so a description already ending in "(*.ppt
        // *.pptx)" is kept as it is.
        filters << (description.contains(QLatin1Char('(') + pattern + QLatin1Char(')'))
                        ? description
                        : description + QStringLiteral(" (") + pattern + QLatin1Char(')'));
    }
    return filters.join(QStringLiteral(";;"));
}

}  // namespace dw
