#pragma once

#include <vector>

#include <QString>

namespace dw {
class FailureSink;
}

namespace dw::cli {

struct CliOptions;

// One presentation to convert: its absolute path, and the path as the user gave it (a file
// found in a folder: the folder as given, then its path below it), which decides its share.
// A path that names nothing to convert carries why.
struct Input {
    QString path;
    QString given;
    QString problem;
};

struct InputList {
    std::vector<Input> inputs;
    QString unreadable;  // why --files-from could not be read
};

// The presentations the command line names, in order: its PATHs, then those of --files-from;
// a file as given, a folder by the folder walk with the pattern, as the window's list would
// hold them. A path that is neither is listed with its problem. What the walk cannot list
// goes to walkFailures.
InputList gatherInputs(const CliOptions& options, FailureSink& walkFailures);

}  // namespace dw::cli
