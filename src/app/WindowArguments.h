#pragma once

#include <QString>
#include <QStringList>

namespace dw {

// What the window is started with: the files and folders for its list (after the program's
// name; after "--" even names that look like options), or a wish to be told something
// instead of opening.
struct WindowArguments {
    bool help = false;
    bool version = false;
    QStringList paths;
};

// The arguments after the program's name (the first). Read before the window's application is
// made, so that --help and --version print without a display; the paths are taken from the
// arguments the application leaves (without Qt's own options, such as -platform).
WindowArguments readWindowArguments(const QStringList& arguments);
QStringList argumentsOf(int argc, const char* const* argv);

// What "dapplewick --help" prints.
QString windowUsageText();

}  // namespace dw
