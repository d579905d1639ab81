#include "cli/CliOptions.h"

#include <functional>
#include <limits>

namespace dw::cli {

namespace {

std::optional<long long> wholeNumber(const QString& text) {
    bool ok = false;
    const long long value = text.toLongLong(&ok);
    return ok ? std::optional<long long>(value) : std::nullopt;
}

}  // namespace

QString usageText() {
    return QStringLiteral(
        "Usage: dapplewick-cli [OPTIONS] PATH...\n"
        "Turns presentations (.ppt, .pptx, .odp ...) into JPG pictures.\n"
        "\n"
        "  PATH                      a presentation file, or a folder scanned with its subfolders\n"
        "  -m, --mode MODE           each | all | first | second | x        (default each)\n"
        "                              each    one picture per slide: NAME_Slide<n>.jpg\n"
        "                              all     every slide in one picture: NAME.jpg\n"
        "                              first, second, x   one slide: NAME_Slide<n>.jpg\n"
        "  -x, --slide N             the slide number for --mode x\n"
        "  -d, --direction DIR       down | right, for --mode all           (default down)\n"
        "  -o, --out DIR             output folder, must exist              (default: the current "
        "folder)\n"
        "      --beside              write next to each source file instead of --out\n"
        "  -q, --quality N           JPG quality 1..100                      (default 85)\n"
        "  -p, --pattern EXT         extension pattern for folders           (default ppt*)\n"
        "  -j, --jobs N              presentations converted at once         (default: number of "
        "cores)\n"
        "      --timeout SECONDS     deadline for one presentation's open    (default 120)\n"
        "      --quiet               no progress line\n"
        "  -h, --help                this text\n"
        "      --version             the program's version\n"
        "  --                        every argument after it is a PATH\n"
        "\n"
        "Existing pictures of the same name are replaced; nothing else in the output folder is\n"
        "touched. Each failure is reported on standard error and the run goes on.\n"
        "Exit status: 0 every file converted, 1 some file failed, 2 bad usage.\n"
        "\n"
        "Examples:\n"
        "  dapplewick-cli -o ~/pictures talk.pptx\n"
        "  dapplewick-cli --mode all --direction right --beside ~/decks\n"
        "  dapplewick-cli --mode x --slide 3 -q 95 -o out -- -odd-name.ppt\n");
}

ParseResult parseArguments(const QStringList& arguments) {
    CliOptions o;
    auto fail = [](const QString& message) { return ParseResult{std::nullopt, message}; };

    using Setter = std::function<std::optional<QString>(const QString&)>;
    auto range = [](const QString& name, const QString& value, long long low, long long high,
                    auto assign) -> std::optional<QString> {
        const std::optional<long long> n = wholeNumber(value);
        if (!n || *n < low || *n > high) {
            return QStringLiteral("%1 takes a whole number from %2 to %3, not \"%4\"")
                .arg(name)
                .arg(low)
                .arg(high)
                .arg(value);
        }
        assign(*n);
        return std::nullopt;
    };
    const std::vector<std::tuple<QString, QString, Setter>> valued = {
        {QStringLiteral("-m"), QStringLiteral("--mode"),
         [&](const QString& v) -> std::optional<QString> {
             static const std::vector<std::pair<QString, Mode>> modes = {
                 {QStringLiteral("each"), Mode::Each},
                 {QStringLiteral("all"), Mode::All},
                 {QStringLiteral("first"), Mode::First},
                 {QStringLiteral("second"), Mode::Second},
                 {QStringLiteral("x"), Mode::X}};
             for (const auto& [name, mode] : modes) {
                 if (v == name) {
                     o.mode = mode;
                     return std::nullopt;
                 }
             }
             return QStringLiteral("--mode is one of each, all, first, second, x, not \"%1\"")
                 .arg(v);
         }},
        {QStringLiteral("-x"), QStringLiteral("--slide"),
         [&](const QString& v) {
             return range(QStringLiteral("--slide"), v, 1, std::numeric_limits<qint16>::max(),
                          [&](long long n) { o.slide = static_cast<qint16>(n); });
         }},
        {QStringLiteral("-d"), QStringLiteral("--direction"),
         [&](const QString& v) -> std::optional<QString> {
             if (v == QStringLiteral("down") || v == QStringLiteral("right")) {
                 o.direction = v == QStringLiteral("down") ? 1 : 2;
                 return std::nullopt;
             }
             return QStringLiteral("--direction is down or right, not \"%1\"").arg(v);
         }},
        {QStringLiteral("-o"), QStringLiteral("--out"),
         [&](const QString& v) -> std::optional<QString> {
             o.outFolder = v;
             return std::nullopt;
         }},
        {QStringLiteral("-q"), QStringLiteral("--quality"),
         [&](const QString& v) {
             return range(QStringLiteral("--quality"), v, 1, 100,
                          [&](long long n) { o.quality = static_cast<quint8>(n); });
         }},
        {QStringLiteral("-p"), QStringLiteral("--pattern"),
         [&](const QString& v) -> std::optional<QString> {
             if (v.isEmpty()) {
                 return QStringLiteral("--pattern needs an extension such as ppt* or odp");
             }
             o.pattern = v;
             return std::nullopt;
         }},
        {QStringLiteral("-j"), QStringLiteral("--jobs"),
         [&](const QString& v) {
             return range(QStringLiteral("--jobs"), v, 1, 64,
                          [&](long long n) { o.jobs = static_cast<int>(n); });
         }},
        {QString(), QStringLiteral("--timeout"),
         [&](const QString& v) {
             return range(QStringLiteral("--timeout"), v, 1, 86400,
                          [&](long long n) { o.timeoutSeconds = static_cast<int>(n); });
         }},
    };

    bool onlyPaths = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if (onlyPaths || arg == QStringLiteral("-") || !arg.startsWith(QLatin1Char('-'))) {
            o.paths << arg;
            continue;
        }
        if (arg == QStringLiteral("--")) {
            onlyPaths = true;
            continue;
        }
        if (arg == QStringLiteral("-h") || arg == QStringLiteral("--help")) {
            o.help = true;
            continue;
        }
        if (arg == QStringLiteral("--version")) {
            o.version = true;
            continue;
        }
        if (arg == QStringLiteral("--beside")) {
            o.beside = true;
            continue;
        }
        if (arg == QStringLiteral("--quiet")) {
            o.quiet = true;
            continue;
        }
        bool known = false;
        for (const auto& [shortName, longName, set] : valued) {
            std::optional<QString> value;
            if (arg == longName || (!shortName.isEmpty() && arg == shortName)) {
                if (i + 1 >= arguments.size()) {
                    return fail(QStringLiteral("%1 needs a value").arg(longName));
                }
                value = arguments[++i];
            } else if (arg.startsWith(longName + QLatin1Char('='))) {
                value = arg.mid(longName.size() + 1);
            } else if (!shortName.isEmpty() && arg.startsWith(shortName) &&
                       !arg.startsWith(QStringLiteral("--"))) {
                value = arg.mid(shortName.size());
            } else {
                continue;
            }
            if (const std::optional<QString> error = set(*value)) {
                return fail(*error);
            }
            known = true;
            break;
        }
        if (!known) {
            return fail(
                QStringLiteral("unknown option \"%1\" (a file named like this goes after --)")
                    .arg(arg));
        }
    }
    if (o.help || o.version) {
        return {o, QString()};
    }
    if (o.paths.isEmpty()) {
        return fail(QStringLiteral("no PATH given: name presentations or folders to convert"));
    }
    if (o.mode == Mode::X && o.slide == 0) {
        return fail(QStringLiteral("--mode x needs --slide N"));
    }
    if (o.mode != Mode::X && o.slide != 0) {
        return fail(QStringLiteral("--slide goes with --mode x"));
    }
    if (o.beside && !o.outFolder.isEmpty()) {
        return fail(QStringLiteral("--beside and --out exclude each other"));
    }
    return {o, QString()};
}

}  // namespace dw::cli
