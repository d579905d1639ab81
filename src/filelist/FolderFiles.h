#pragma once

#include <QString>
#include <functional>

#include <QStringList>

namespace dw {

class FailureSink;
class FileList;
class FolderLister;

// The pattern a typed extension stands for: "*." + extension ("ppt*" -> "*.ppt*",
// "*" -> "*.*", "txt" -> "*.txt"). The extension is used as typed.
QString patternForExtension(const QString& extension);

// Whether a listed file joins the list: it opens as a file and is not exactly hidden+archive
// (a dot-file such as a LibreOffice lock file ".~lock.talk.pptx#"). Names beginning with "~"
// are skipped before this test.
bool isListableFile(const QString& path);

// A file the scan found but cannot put in the list as it is named (its name is not valid UTF-8,
// or its path is longer than the system opens), with why.
using UnlistableFile = std::function<void(const QString& path, const QString& problem)>;

// Appends the files of one folder (path without its trailing separator) that match pattern,
// in listing order, skipping "~" names and unlistable files; those that cannot be named go
// to unlistable when given.
void addFilesOfFolder(const QString& folder, const QString& pattern, FileList& list,
                      const UnlistableFile& unlistable = {});

// Walks folder and everything below it (collectSubfolders) and appends every matching
// file, folder by folder in the walk's order. This is what a dropped folder does (pattern
// "*.*"), and what the command line does with a folder argument ("*.ppt*"). Listing failures
// are reported by the walk to failures.
void addFolderTree(const QString& folder, const QString& pattern, FileList& list,
                   FailureSink& failures, FolderLister& lister,
                   const UnlistableFile& unlistable = {});
void addFolderTree(const QString& folder, const QString& pattern, FileList& list,
                   FailureSink& failures);

}  // namespace dw
