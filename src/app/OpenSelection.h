#pragma once

#include <QString>
#include <QStringList>

namespace dw {

// The size of the file-open dialog's name buffer: a longer selection is refused.
inline constexpr qsizetype kOpenFilesBufferSize = 30000;

// The file-open dialog's answer for the chosen files: one file is its full path; several are
// the folder (no trailing separator but for the root), then the bare names, NUL-separated.
// Throws Failure(kErrBufferTooSmall) when that text is longer than the buffer.
QString joinOpenSelection(const QStringList& files);

// A filter written as "description|pattern|description|pattern|" in the file dialog's form
// "description (pattern);;…".
QString fileDialogFilter(const QString& pipeFilter);

}  // namespace dw
