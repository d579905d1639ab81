#pragma once

#include <vector>

#include <QString>

namespace dw::cli {

class ErrorStream;
class TerminalDialogs;
struct CliOptions;

// One presentation to convert: its absolute path, and the path as the user gave it (a file
// found in a folder: the folder as given, then its path below it), which decides its share.
struct Input {
    QString path;
    QString given;
};

struct InputList {
    std::vector<Input> inputs;
    int problems = 0;         // paths reported because they name nothing to convert
    bool unreadable = false;  // --files-from could not be read (reported)
};

// The presentations the command line names, in order: its PATHs, then those of --files-from;
// a file as given, a folder by the folder walk with the pattern, as the window's list would
// hold them. A path that is neither is reported for what it is.
InputList gatherInputs(const CliOptions& options, TerminalDialogs& dialogs, ErrorStream& err);

}  // namespace dw::cli
