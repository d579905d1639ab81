#pragma once

#include <QString>

namespace dw {

// The queue of files the next conversion run works through: full paths, numbered from 1 in
// display order, duplicates allowed, never sorted. The window's FileListView is one; the command
// line uses MemoryFileList.
class FileList {
  public:
    virtual ~FileList() = default;

    // Appends an entry with exactly this text.
    virtual void addToList(const QString& path) = 0;

    // True when some entry equals path exactly (letter case and separators count).
    virtual bool isInList(const QString& path) const = 0;

    // Number of entries, 0 when empty.
    virtual int listCount() const = 0;

    // The text of entry index (1..listCount()); throws Failure ("Subscript out of range", 9)
    // outside that range, so a trapped caller reports it at its step.
    virtual QString listPathAt(int index) const = 0;

    // Removes entry index (1..listCount()); the entries behind it move up. Throws as above.
    virtual void removeAt(int index) = 0;

    // Removes every entry.
    virtual void removeAll() = 0;
};

}  // namespace dw
