/*
 * Parses the command line for the conversion tool and writes its help text from one table of
 * flags. Each table entry feeds both QCommandLineParser and the usage lines, grouped under a
 * heading for each run of entries with the same group. parseArguments() first collects the
 * switches, then has the take functions check and store each value in a fixed order, stopping at
 * the first problem. After that it refuses combinations that exclude each other. All messages
 * spell flag names the same way the help does, through dashed().
 */
#include "cli/CliOptions.h"

#include <algorithm>
#include <functional>
#include <vector>

#include <QCommandLineOption>
#include <QCommandLineParser>

#include "fonts/FontFolders.h"

namespace dw::cli {

namespace {

// One flag: what the parser knows of it, and how the help shows it. A new flag also gets an
// entry in the manual page (resources/man/dapplewick-cli.1.in, OPTIONS) and a line in the bash
// completion (resources/bash-completion/dapplewick-cli); packaging.cli_flags_documented checks.
struct Flag {
    QStringList names;  // short name first when there is one
    QString valueName;  // empty for a switch
    QString help;       // may run over several lines; later lines are indented with it
    QString byDefault;  // shown as "(default ...)" when not empty
    QString group;      // the heading it is listed under in the help
};

// Group headings. usageText() starts a new heading each time the group changes between neighbours,
// so the flags of one group must stay next to each other in the table.
const QString kWhat = QStringLiteral("What is saved");
const QString kPictures = QStringLiteral("The pictures");
const QString kWhere = QStringLiteral("Where they go");
const QString kWhich = QStringLiteral("Which presentations");
const QString kRunning = QStringLiteral("Running");

// A function-local static, built on the first call. The returned reference stays valid, so
// flagNamed() can hand out pointers into the table. The table's order is the order of the help.
const std::vector<Flag>& flags() {
    static const std::vector<Flag> table = {
        {{QStringLiteral("m"), QStringLiteral("mode")},
         QStringLiteral("MODE"),
         QStringLiteral("what is saved, one of:\n"
                        "  each    one picture per slide: NAME_Slide<n>.jpg\n"
                        "  all     every slide in one picture: NAME.jpg\n"
                        "  first, second, x   one slide: NAME_Slide<n>.jpg"),
         QStringLiteral("each"),
         kWhat},
        {{QStringLiteral("x"), QStringLiteral("slide")},
         QStringLiteral("N"),
         QStringLiteral("the slide number for --mode x"),
         {},
         kWhat},
        {{QStringLiteral("d"), QStringLiteral("direction")},
         QStringLiteral("DIR"),
         QStringLiteral("down | right, for --mode all"),
         QStringLiteral("down"),
         kWhat},
        {{QStringLiteral("slides")},
         QStringLiteral("LIST"),
         QStringLiteral("only these slides, for --mode each and all: 2-5,8\n"
                        "(numbers past the last slide are left out)"),
         {},
         kWhat},
        {{QStringLiteral("skip-hidden")},
         {},
         QStringLiteral("leave out the slides hidden in a slide show (a hidden\n"
                        "slide that first, second or x asks for is reported)"),
         {},
         kWhat},
        {{QStringLiteral("format")},
         QStringLiteral("FORMAT"),
         QStringLiteral("jpg | png: the pictures' format and ending"),
         QStringLiteral("jpg"),
         kPictures},
        {{QStringLiteral("q"), QStringLiteral("quality")},
         QStringLiteral("N"),
         QStringLiteral("JPG quality 1..100"),
         QStringLiteral("85"),
         kPictures},
        {{QStringLiteral("width")},
         QStringLiteral("N"),
         QStringLiteral("pictures N pixels wide, rendered at that size; the\n"
                        "height follows the slide unless --height is given"),
         QStringLiteral("the slide's size at 96 dpi"),
         kPictures},
        {{QStringLiteral("height")},
         QStringLiteral("N"),
         QStringLiteral("pictures N pixels high; with --width, that size"),
         {},
         kPictures},
        {{QStringLiteral("dpi")},
         QStringLiteral("N"),
         QStringLiteral("pictures of the slide's size at N dots per inch,\n"
                        "rendered at that size (instead of --width, --height)"),
         QStringLiteral("96"),
         kPictures},
        {{QStringLiteral("o"), QStringLiteral("out")},
         QStringLiteral("DIR"),
         QStringLiteral("output folder, made if it does not exist"),
         QStringLiteral("the current folder"),
         kWhere},
        {{QStringLiteral("beside")},
         {},
         QStringLiteral("write next to each source file instead of --out"),
         {},
         kWhere},
        {{QStringLiteral("keep-tree")},
         QStringLiteral("ROOT"),
         QStringLiteral("write under --out in the folders the presentations\n"
                        "have under ROOT (made as needed)"),
         {},
         kWhere},
        {{QStringLiteral("p"), QStringLiteral("pattern")},
         QStringLiteral("EXT"),
         QStringLiteral("extension pattern for folders: ppt*, odp ..."),
         QStringLiteral("every type it reads"),
         kWhich},
        {{QStringLiteral("files-from")},
         QStringLiteral("FILE"),
         QStringLiteral("more PATHs from FILE, one a line (-: standard input)"),
         {},
         kWhich},
        {{QStringLiteral("0"), QStringLiteral("null")},
         {},
         QStringLiteral("the PATHs in --files-from end with a NUL character"),
         {},
         kWhich},
        {{QStringLiteral("shard")},
         QStringLiteral("K/N"),
         QStringLiteral("convert only the K-th of N shares of the\n"
                        "presentations: N processes (on N machines) with\n"
                        "K = 1..N convert each presentation once"),
         {},
         kWhich},
        {{QStringLiteral("skip-existing")},
         {},
         QStringLiteral("leave out presentations whose pictures are all there\n"
                        "from the same deck: its size and digest, which the\n"
                        "pictures carry (a run started again)"),
         {},
         kWhich},
        {{QStringLiteral("j"), QStringLiteral("jobs")},
         QStringLiteral("N"),
         QStringLiteral("helpers rendering slides at once, 1 to 64"),
         QStringLiteral("one per processor"),
         kRunning},
        {{QStringLiteral("timeout")},
         QStringLiteral("SECONDS"),
         QStringLiteral("deadline for each request to LibreOffice: opening a\n"
                        "file, rendering a slide; 1 to 86400"),
         QStringLiteral("120"),
         kRunning},
        {{QStringLiteral("fonts")},
         QStringLiteral("DIR"),
         QStringLiteral("draw with the font files in DIR too (and its\n"
                        "subfolders); may be given more than once"),
         {},
         kRunning},
        {{QStringLiteral("report")},
         QStringLiteral("FILE"),
         QStringLiteral("add one JSON line for every presentation to FILE as\n"
                        "it finishes (- for standard output)"),
         {},
         kRunning},
        {{QStringLiteral("v"), QStringLiteral("verbose")},
         {},
         QStringLiteral("each picture written, one a line, on standard output;\n"
                        "where each failure happened, on standard error"),
         {},
         kRunning},
        {{QStringLiteral("quiet")}, {}, QStringLiteral("no progress line"), {}, kRunning},
        {{QStringLiteral("h"), QStringLiteral("help")},
         {},
         QStringLiteral("this text"),
         {},
         kRunning},
        {{QStringLiteral("V"), QStringLiteral("version")},
         {},
         QStringLiteral("the version, the LibreOffice found, and what its\n"
                        "helper has here; exit status 1 without LibreOffice"),
         {},
         kRunning},
    };
    // Every name list has at most two entries, with the short name first, and flagUsage() and
    // longName() depend on that.
    return table;
}

// A one-character name gets one dash and any other name gets two, e.g. "q" gives "-q", "0" gives
// "-0" and "skip-hidden" gives "--skip-hidden".
QString dashed(const QString& name) {
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

// The last name is the long one, and for a flag with only one name it is that name, e.g.
// "--slides".
QString longName(const Flag& flag) {
    return dashed(flag.names.constLast());
}

// Matches only the exact dashed spelling, so "--quality=5" or "-q5" find no flag and give nullptr.
const Flag* flagNamed(const QString& typed) {
    for (const Flag& flag : flags()) {
        for (const QString& name : flag.names) {
            if (dashed(name) == typed) {
                return &flag;
            }
        }
    }
    return nullptr;
}

// The reason QCommandLineParser refused the arguments, in the words of our other messages.
QString refusal(const QCommandLineParser& parser, const QStringList& arguments) {
    // Only the first unknown name is reported, with dashed() deciding whether it gets one dash or
    // two.
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty()) {
        return QStringLiteral("unknown option \"%1\" (a file named like this goes after --)")
            .arg(dashed(unknown.constFirst()));
    }
    // A value flag as the last argument (before any "--") has no value.
    for (const QString& argument : arguments) {
        // Everything after "--" is a PATH, so "-- --out" is a file name and not a flag missing its
        // value.
        if (argument == QStringLiteral("--")) {
            break;
        }
        const Flag* flag = flagNamed(argument);
        // The match is by text: a value flag fails when the last argument is its name, e.g.
        // {"talk.pptx", "--out"} gives "--out needs a value".
        if (flag != nullptr && !flag->valueName.isEmpty() && argument == arguments.constLast()) {
            return QStringLiteral("%1 needs a value").arg(longName(*flag));
        }
    }
    // Other refusals use the parser's own text with its final period dropped and its first letter
    // lowered, e.g. "Some text." becomes "some text".
    QString text = parser.errorText();
    if (text.endsWith(QLatin1Char('.'))) {
        text.chop(1);
    }
    // The empty check keeps front() from being called on an empty string.
    return text.isEmpty() ? text : text.front().toLower() + text.mid(1);
}

using Problem = std::optional<QString>;

Problem takePictureOptions(const QCommandLineParser& parser, CliOptions& o) {
    // Passed on so that setPictureOption's messages spell flags as the help does.
    const OptionSpelling spelled = [](const QString& name) { return dashed(name); };
    // Only flags that were given are passed on, one at a time in this order, and the first error
    // ends the loop.
    for (const char* name :
         {"mode", "slide", "direction", "quality", "slides", "format", "width", "height", "dpi"}) {
        const QString flag = QString::fromLatin1(name);
        if (parser.isSet(flag)) {
            if (auto error = setPictureOption(o, flag, parser.value(flag), spelled)) {
                return error;
            }
        }
    }
    return std::nullopt;
}

Problem takeRunLimits(const QCommandLineParser& parser, CliOptions& o) {
    if (parser.isSet(QStringLiteral("jobs"))) {
        // The bounds 1..64 and 1..86400 are the ranges the help gives for --jobs and --timeout.
        if (auto error =
                wholeNumberOption(QStringLiteral("--jobs"), parser.value(QStringLiteral("jobs")), 1,
                                  64, [&](long long n) { o.jobs = static_cast<int>(n); })) {
            return error;
        }
    }
    if (parser.isSet(QStringLiteral("timeout"))) {
        return wholeNumberOption(QStringLiteral("--timeout"),
                                 parser.value(QStringLiteral("timeout")), 1, 86400,
                                 [&](long long n) { o.timeoutSeconds = static_cast<int>(n); });
    }
    return std::nullopt;
}

Problem takeFontFolders(const QCommandLineParser& parser, CliOptions& o) {
    // --fonts may be repeated, and each folder is checked in the order given. The checked form,
    // not the typed one, is stored, and an empty result means the folder was refused for the
    // reason left in problem.
    for (const QString& folder : parser.values(QStringLiteral("fonts"))) {
        QString problem;
        const QString checked = checkedFontFolder(folder, &problem);
        if (checked.isEmpty()) {
            return QStringLiteral("--fonts: the folder \"%1\" %2").arg(folder, problem);
        }
        o.fontFolders << checked;
    }
    return std::nullopt;
}

// A flag whose value is a path or a word that must not be empty: where it goes, and what the
// user is told when it is.
struct NamedValue {
    // The flag's long name, without dashes.
    const char* name;
    // A pointer to a member, so one loop can fill different QString fields of CliOptions.
    QString CliOptions::*field;
    // nullptr lets an empty value through.
    const char* whenEmpty;
};

Problem takeNamedValues(const QCommandLineParser& parser, CliOptions& o) {
    static const NamedValue values[] = {
        {"out", &CliOptions::outFolder, nullptr},
        {"pattern", &CliOptions::pattern, "--pattern needs an extension such as ppt* or odp"},
        {"keep-tree", &CliOptions::keepTree, "--keep-tree needs a folder"},
        {"files-from", &CliOptions::filesFrom,
         "--files-from needs a file, or - for standard input"},
        {"report", &CliOptions::reportFile, "--report needs a file, or - for standard output"},
    };
    for (const NamedValue& named : values) {
        const QString flag = QString::fromLatin1(named.name);
        if (!parser.isSet(flag)) {
            continue;
        }
        const QString value = parser.value(flag);
        if (value.isEmpty() && named.whenEmpty) {
            return QString::fromLatin1(named.whenEmpty);
        }
        // Stores the value into the field that this entry points at.
        o.*named.field = value;
    }
    return std::nullopt;
}

Problem takeShard(const QCommandLineParser& parser, CliOptions& o) {
    if (!parser.isSet(QStringLiteral("shard"))) {
        return std::nullopt;
    }
    const QString value = parser.value(QStringLiteral("shard"));
    // A value Shard::parse cannot read leaves o.shard empty, and the message quotes the value as
    // typed.
    o.shard = Shard::parse(value);
    if (!o.shard) {
        return QStringLiteral("--shard takes K/N with 1 <= K <= N, not \"%1\"").arg(value);
    }
    return std::nullopt;
}

// The values of the flags that take one, checked and stored; the first bad one's reason.
Problem takeValues(const QCommandLineParser& parser, CliOptions& o) {
    // The order decides which problem is reported first: with a bad --quality and a bad --shard,
    // the --quality problem is the one shown.
    for (const auto take :
         {takePictureOptions, takeNamedValues, takeRunLimits, takeFontFolders, takeShard}) {
        if (Problem problem = take(parser, o)) {
            return problem;
        }
    }
    return std::nullopt;
}

}  // namespace

namespace {

// Every line fits a terminal of 80 columns.
constexpr qsizetype kHelpColumn = 26;
// The help starts at column 26: two spaces, the names padded to 23, and one space (2 + 23 + 1).
// leftJustified() does not cut off longer names; it pushes their help to the right.
constexpr qsizetype kWidth = 79;

// One flag's lines of the usage: its names on the left, its help beside them.
QString flagUsage(const Flag& flag) {
    // Four spaces stand in for "-q, " so that the long names of single-name flags line up under
    // those of flags with a short name.
    QString left = flag.names.size() > 1 ? dashed(flag.names.constFirst()) + QStringLiteral(", ")
                                         : QStringLiteral("    ");
    left += longName(flag);
    if (!flag.valueName.isEmpty()) {
        left += QLatin1Char(' ') + flag.valueName;
    }
    QStringList lines = flag.help.split(QLatin1Char('\n'));
    if (!flag.byDefault.isEmpty()) {
        // Beside the last line of the help where there is room, else on a line of its own.
        const QString byDefault = QStringLiteral("(default %1)").arg(flag.byDefault);
        // For --quality, 26 + 18 + 1 + 12 = 57 fits, so "(default 85)" goes on the same line. For
        // --width, the last help line has 49 characters and the default 36, so 26 + 49 + 1 + 36 =
        // 112 puts the default on a line of its own.
        if (kHelpColumn + lines.last().size() + 1 + byDefault.size() <= kWidth) {
            lines.last() += QLatin1Char(' ') + byDefault;
        } else {
            lines << byDefault;
        }
    }
    QString text = QStringLiteral("  ") + left.leftJustified(kHelpColumn - 3) + QLatin1Char(' ') +
                   lines.first() + QLatin1Char('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // Later help lines and a default on its own line are indented to the help column.
        text += QString(kHelpColumn, QLatin1Char(' ')) + lines.at(i) + QLatin1Char('\n');
    }
    return text;
}

}  // namespace

QString usageText() {
    QString text = QStringLiteral(
        "Usage: dapplewick-cli [OPTIONS] PATH...\n"
        "Turns presentations (.ppt, .pptx, .odp ...) into pictures, JPG or PNG.\n"
        "\n"
        "  PATH                    a presentation file, or a folder scanned with its\n"
        "                          subfolders\n");
    QString group;
    // group starts empty, so the first flag always gets a heading.
    for (const Flag& flag : flags()) {
        if (flag.group != group) {
            group = flag.group;
            text += QLatin1Char('\n') + group + QStringLiteral(":\n");
        }
        text += flagUsage(flag);
    }
    text += QStringLiteral(
        "      --                  every argument after it is a PATH\n"
        "\n"
        "A presentation whose pictures would take the names of an earlier one's in the\n"
        "same run is told apart: \"talk (pptx)_Slide1.jpg\". For runs over several\n"
        "machines, see --shard, --keep-tree, --skip-existing and --report in\n"
        "dapplewick-cli(1).\n"
        "\n"
        "Existing pictures of the same name are replaced, unless they are read-only;\n"
        "nothing else in the output folder is touched. Each failure is reported on\n"
        "standard error and the run goes on. Interrupted (Ctrl+C, SIGTERM, SIGHUP), it\n"
        "removes the picture it was writing and ends its helpers.\n"
        "Exit status: 0 every file converted, 1 some file failed, 2 bad usage, 128 + N\n"
        "ended by signal N.\n"
        "\n"
        "Examples:\n"
        "  dapplewick-cli -o ~/pictures talk.pptx\n"
        "  dapplewick-cli --mode all --direction right --beside ~/decks\n"
        "  dapplewick-cli --mode x --slide 3 -q 95 -o out -- -odd-name.ppt\n"
        "  dapplewick-cli --width 1920 --format png --slides 2-5 --skip-hidden talk.pptx\n"
        "  dapplewick-cli --dpi 300 -v -o out talk.pptx\n"
        "  find decks -name '*.pptx' -print0 | dapplewick-cli --files-from - -0 -o out\n");
    return text;
}

ParseResult parseArguments(const QStringList& arguments) {
    auto fail = [](const QString& message) { return ParseResult{std::nullopt, message}; };

    QCommandLineParser parser;
    // A single-dash word is read as several short flags, e.g. "-vq" as -v and -q.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    for (const Flag& flag : flags()) {
        parser.addOption(QCommandLineOption(flag.names, flag.help, flag.valueName));
    }
    // The parser skips the first argument as the program's name.
    if (!parser.parse(QStringList{QStringLiteral("dapplewick-cli")} + arguments)) {
        return fail(refusal(parser, arguments));
    }

    CliOptions o;
    o.help = parser.isSet(QStringLiteral("help"));
    o.version = parser.isSet(QStringLiteral("version"));
    o.beside = parser.isSet(QStringLiteral("beside"));
    o.quiet = parser.isSet(QStringLiteral("quiet"));
    o.verbose = parser.isSet(QStringLiteral("verbose"));
    o.skipHidden = parser.isSet(QStringLiteral("skip-hidden"));
    o.nulSeparated = parser.isSet(QStringLiteral("null"));
    o.skipExisting = parser.isSet(QStringLiteral("skip-existing"));
    // Includes every argument after "--", however it starts.
    o.paths = parser.positionalArguments();
    // The values are checked before --help and --version are looked at, so a bad value fails even
    // when help is asked for.
    if (const std::optional<QString> error = takeValues(parser, o)) {
        return fail(*error);
    }
    // Help and version need no PATH and skip the combination checks below, so "--help" on its own
    // is accepted.
    if (o.help || o.version) {
        return {o, QString()};
    }
    if (o.paths.isEmpty() && o.filesFrom.isEmpty()) {
        return fail(QStringLiteral("no PATH given: name presentations or folders to convert"));
    }
    if (o.beside && !o.outFolder.isEmpty()) {
        return fail(QStringLiteral("--beside and --out exclude each other"));
    }
    if (o.beside && !o.keepTree.isEmpty()) {
        return fail(QStringLiteral("--beside and --keep-tree exclude each other"));
    }
    // -0 only changes how --files-from is read, so on its own it is refused.
    if (o.nulSeparated && o.filesFrom.isEmpty()) {
        return fail(QStringLiteral("-0 goes with --files-from"));
    }
    // Both would write to standard output, where their lines would mix.
    if (o.verbose && o.reportFile == QStringLiteral("-")) {
        return fail(QStringLiteral(
            "--verbose and --report - both write to standard output; give --report a file"));
    }
    if (const std::optional<QString> conflict =
            pictureOptionsConflict(o, [](const QString& name) { return dashed(name); })) {
        return fail(*conflict);
    }
    return {o, QString()};
}

}  // namespace dw::cli
