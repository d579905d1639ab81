/*
 * Turns the raw command line into QStrings and sorts it into help, version and paths.
 */
#include "app/WindowArguments.h"

namespace dw {

QStringList argumentsOf(int argc, const char* const* argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        // Decoded with the local 8-bit encoding, as argv arrives from the system.
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    return arguments;
}

WindowArguments readWindowArguments(const QStringList& arguments) {
    WindowArguments read;
    bool options = true;
    // Starts at 1 to skip the program's name, so an empty list or the name alone gives no flags
    // and no paths.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        // Only the first "--" ends the options; a second one is kept as a path.
        if (options && argument == QStringLiteral("--")) {
            options = false;
        } else if (options &&
                   (argument == QStringLiteral("-h") || argument == QStringLiteral("--help"))) {
            read.help = true;
        } else if (options &&
                   (argument == QStringLiteral("-V") || argument == QStringLiteral("--version"))) {
            read.version = true;
        } else {
            // An unknown option such as "-x" becomes a path too. For example, "dapplewick -h --
            // -V" sets help and lists "-V" as a path.
            read.paths << argument;
        }
    }
    return read;
}

QString windowUsageText() {
    return QStringLiteral(
        "Usage: dapplewick [FILE|FOLDER]...\n"
        "Opens the window in which presentations (.ppt, .pptx, .odp ...) become JPG\n"
        "pictures; the files and folders named are put in its list (a folder by every file\n"
        "in it and below it).\n"
        "\n"
        "  -h, --help     this text\n"
        "  -V, --version  the version\n"
        "  --             every argument after it is a FILE or FOLDER\n"
        "\n"
        "The window needs a display; dapplewick-cli converts presentations without one\n"
        "(dapplewick-cli --help).\n");
}

}  // namespace dw
