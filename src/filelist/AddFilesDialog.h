#pragma once

namespace dw {

class Dialogs;
class FileList;

// "Add PowerPoint File/s": asks for presentations in the file-open dialog and
// appends the chosen full paths, in the dialog's order, without looking for duplicates.
// A selection too long for the dialog shows "You've selected too many files to add." and
// adds nothing; other failures are reported with their step. Ignores the busy state.
void addFiles(Dialogs& dialogs, FileList& list);

}  // namespace dw
