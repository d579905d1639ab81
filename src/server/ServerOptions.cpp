/*
 * Turns dapplewick-server's command line into ServerOptions using QCommandLineParser. Two tables
 * drive the parse: each numeric flag has an inclusive range and a pointer to the int member it
 * sets, and each text flag has a pointer to a QString member. addOptions registers both tables
 * along with the list flags, help and version. readTexts and readNumbers then fill a
 * default-constructed ServerOptions and stop at the first error. parseServerArguments returns
 * either the options with an empty error or no options with a message, and any flag left out keeps
 * the member's default.
 */
#include "server/ServerOptions.h"

#include <vector>

#include <QCommandLineOption>
#include <QCommandLineParser>

#include "job/PictureOptions.h"

namespace dw::server {

namespace {

// A numeric flag: its name without dashes, the inclusive bounds given to wholeNumberOption, and
// the int member it writes.
struct NumberFlag {
    const char* name;
    long long low;
    long long high;
    // A pointer to a member, so one table serves every flag; readNumbers applies it to the options
    // being filled.
    int ServerOptions::*field;
};

const std::vector<NumberFlag>& numberFlags() {
    // Built on the first call and shared afterwards. Every bound fits in an int (the largest is 7
    // * 86400 = 604800 and 1000000), so the narrowing in readNumbers keeps the value. Only flags
    // that accept 0 have a low bound of 0, and for max-connections-per-client and min-upload-rate
    // a 0 turns the limit off.
    static const std::vector<NumberFlag> table = {
        {"max-upload-mb", 1, 1024 * 1024, &ServerOptions::maxUploadMB},
        {"max-files", 1, 1000, &ServerOptions::maxFiles},
        {"max-slides", 1, 1000000, &ServerOptions::maxSlides},
        {"queue", 1, 100000, &ServerOptions::queue},
        {"timeout", 1, 86400, &ServerOptions::timeoutSeconds},
        {"helpers", 1, 64, &ServerOptions::helpers},
        {"header-timeout", 1, 3600, &ServerOptions::headerTimeoutSeconds},
        {"idle-timeout", 1, 3600, &ServerOptions::idleTimeoutSeconds},
        {"link-lifetime", 1, 86400, &ServerOptions::linkSeconds},
        {"drain-timeout", 0, 86400, &ServerOptions::drainSeconds},
        {"max-connections", 1, 100000, &ServerOptions::maxConnections},
        {"max-connections-per-client", 0, 100000, &ServerOptions::maxConnectionsPerClient},
        {"max-uploads", 1, 100000, &ServerOptions::maxUploads},
        {"min-upload-rate", 0, 1024 * 1024, &ServerOptions::minUploadRateKB},
        {"upload-timeout", 1, 86400, &ServerOptions::uploadTimeoutSeconds},
        {"min-helpers", 0, 64, &ServerOptions::minHelpers},
        {"job-lifetime", 1, 7 * 86400, &ServerOptions::jobLifetimeSeconds},
    };
    return table;
}

}  // namespace

namespace {

// The text of --help.
constexpr const char* kUsageText =
    "Usage: dapplewick-server [OPTIONS]\n"
    "An HTTP service that turns uploaded presentations into pictures.\n"
    "\n"
    "  POST /v1/convert   multipart/form-data: file (repeatable) and the options of\n"
    "                     dapplewick-cli as fields: mode, slide, slides, direction,\n"
    "                     format, quality, width, height, dpi, skip-hidden\n"
    "  POST /v1/jobs      the same form (and callback): 202 and a job to ask for\n"
    "  GET, DELETE /v1/jobs/ID, GET /v1/jobs/ID/pictures.zip\n"
    "  GET /, /openapi.json, /health, /ready, /metrics, /version\n"
    "\n"
    "Listening:\n"
    "      --listen ADDRESS:PORT  where to listen (default 127.0.0.1:8080; [::1]:8080\n"
    "                             for IPv6; port 0 picks a free one)\n"
    "      --token-file FILE      requests must carry \"Authorization: Bearer TOKEN\"\n"
    "                             with the token in FILE (/health and /ready need none)\n"
    "      --max-connections N    connections at once (default 256); when all are\n"
    "                             taken, the one idle longest makes room\n"
    "      --max-connections-per-client N\n"
    "                             connections from one address (default 32; 0: no\n"
    "                             limit, for a proxy in front)\n"
    "      --header-timeout S     seconds a client has to send its headers (default 10)\n"
    "      --idle-timeout S       a connection silent this long is closed (default 30)\n"
    "      --log-format FORMAT    json (default): one JSON line a request; text: plain\n"
    "\n"
    "Limits of one request:\n"
    "      --max-upload-mb N      its files together, in MB (default 100): 413\n"
    "      --max-files N          presentations in it (default 20): 413\n"
    "      --max-slides N         slides rendered for it (default 500): 413\n"
    "      --timeout S            seconds from its headers to its answer (default 120):\n"
    "                             504\n"
    "      --link-lifetime S      how long a JSON answer's links last (default 60)\n"
    "\n"
    "A fleet of replicas:\n"
    "      --results-dir DIR      keep the pictures links lead to (and the jobs) in DIR,\n"
    "                             a volume every replica mounts (default: the\n"
    "                             service's own temporary folder)\n"
    "      --link-secret-file FILE\n"
    "                             sign links with the secret in FILE, which every\n"
    "                             replica shares (default: a random one of its own)\n"
    "\n"
    "Jobs and pages elsewhere:\n"
    "      --job-lifetime S       how long a finished job and its pictures are kept\n"
    "                             (default 600)\n"
    "      --callback-host HOST   a job's callback may call HOST (repeatable; none by\n"
    "                             default)\n"
    "      --cors-origin ORIGIN   pages of ORIGIN may call the API (repeatable; none by\n"
    "                             default)\n"
    "\n"
    "Uploads (taken in apart from the queue):\n"
    "      --max-uploads N        uploads at once (default 32): 503\n"
    "      --min-upload-rate KB   KB a second an upload must bring over every 10 s\n"
    "                             (default 8; 0: no minimum): cut off, logged 408\n"
    "      --upload-timeout S     seconds for a whole upload (default 120): cut off,\n"
    "                             logged 408\n"
    "\n"
    "The service:\n"
    "      --helpers N            LibreOffice helpers rendering at once (default: one\n"
    "                             per processor this process may use)\n"
    "      --min-helpers N        helpers kept running while there is no work\n"
    "                             (default 1)\n"
    "      --queue N              conversions held at once, their uploads whole; the\n"
    "                             next is answered 503 with Retry-After (default 16)\n"
    "      --drain-timeout S      on SIGTERM, seconds the requests held may still take\n"
    "                             (default 30)\n"
    "  -h, --help                 this text\n"
    "  -V, --version              the version\n"
    "\n"
    "TLS is a reverse proxy's job: see dapplewick-server(8).\n";

}  // namespace

QString serverUsageText() {
    // A new QString is decoded from the UTF-8 text on each call.
    return QString::fromUtf8(kUsageText);
}

namespace {

// A flag whose value is stored as text in the QString member it points to.
struct TextFlag {
    const char* name;
    QString ServerOptions::*field;
};

// Flags with a text value that may not be empty.
const std::vector<TextFlag>& textFlags() {
    // Only these four are refused when given an empty value; log-format, callback-host and
    // cors-origin are read separately in readTexts.
    static const std::vector<TextFlag> table = {
        {"listen", &ServerOptions::listen},
        {"token-file", &ServerOptions::tokenFile},
        {"results-dir", &ServerOptions::resultsDir},
        {"link-secret-file", &ServerOptions::linkSecretFile},
    };
    return table;
}

void addOptions(QCommandLineParser& parser) {
    for (const TextFlag& flag : textFlags()) {
        // These options have no short name, and "V" is only the value name. Giving a value name
        // makes the option take an argument.
        parser.addOption(
            QCommandLineOption(QString::fromLatin1(flag.name), {}, QStringLiteral("V")));
    }
    for (const char* name : {"log-format", "callback-host", "cors-origin"}) {
        // These three are registered the same way but are not in textFlags(), so an empty value is
        // not refused by the loop in readTexts.
        parser.addOption(QCommandLineOption(QString::fromLatin1(name), {}, QStringLiteral("V")));
    }
    for (const NumberFlag& flag : numberFlags()) {
        parser.addOption(
            QCommandLineOption(QString::fromLatin1(flag.name), {}, QStringLiteral("N")));
    }
    // help and version take no value and have the short forms -h and -V.
    parser.addOption(QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")}));
    parser.addOption(
        QCommandLineOption(QStringList{QStringLiteral("V"), QStringLiteral("version")}));
}

std::optional<QString> readTexts(const QCommandLineParser& parser, ServerOptions& o) {
    for (const TextFlag& flag : textFlags()) {
        const QString name = QString::fromLatin1(flag.name);
        if (parser.isSet(name)) {
            // The value is written before the empty check. "--listen=" gives "--listen needs a
            // value", and the half-filled options are discarded by the failing parse.
            o.*flag.field = parser.value(name);
            if ((o.*flag.field).isEmpty()) {
                return QStringLiteral("--%1 needs a value").arg(name);
            }
        }
    }
    // values() gathers every occurrence, which is what makes these flags repeatable, and an absent
    // flag gives an empty list.
    o.callbackHosts = parser.values(QStringLiteral("callback-host"));
    o.corsOrigins = parser.values(QStringLiteral("cors-origin"));
    for (const QString& origin : o.corsOrigins) {
        if (!origin.startsWith(QStringLiteral("http://")) &&
            !origin.startsWith(QStringLiteral("https://"))) {
            return QStringLiteral(
                       "--cors-origin takes an origin such as "
                       "https://app.example.org, not \"%1\"")
                .arg(origin);
        }
    }
    if (parser.isSet(QStringLiteral("log-format"))) {
        const QString format = parser.value(QStringLiteral("log-format"));
        // Any value other than the two exact lowercase words is refused. "JSON" is refused, for
        // example.
        if (format != QStringLiteral("json") && format != QStringLiteral("text")) {
            return QStringLiteral("--log-format is json or text, not \"%1\"").arg(format);
        }
        // Without the flag, textLog keeps its default of false (JSON lines).
        o.textLog = format == QStringLiteral("text");
    }
    return std::nullopt;
}

std::optional<QString> readNumbers(const QCommandLineParser& parser, ServerOptions& o) {
    for (const NumberFlag& flag : numberFlags()) {
        const QString name = QString::fromLatin1(flag.name);
        if (!parser.isSet(name)) {
            continue;
        }
        // The member's address is taken once, so the setter writes straight into the options. The
        // setter is given to wholeNumberOption with the flag's bounds, and any message it returns
        // ends the parse.
        int* field = &(o.*flag.field);
        if (auto error =
                wholeNumberOption(QStringLiteral("--") + name, parser.value(name), flag.low,
                                  flag.high, [&](long long n) { *field = static_cast<int>(n); })) {
            return error;
        }
    }
    return std::nullopt;
}

}  // namespace

ServerParse parseServerArguments(const QStringList& arguments) {
    // A failure carries no options at all, only the message.
    const auto fail = [](const QString& message) { return ServerParse{std::nullopt, message}; };
    QCommandLineParser parser;
    addOptions(parser);
    // QCommandLineParser::parse treats the first entry as the program name, so a name is put
    // before the arguments, which hold only what follows it.
    if (!parser.parse(QStringList{QStringLiteral("dapplewick-server")} + arguments)) {
        return fail(parser.errorText());
    }
    // Any stray word is refused, and the message names the first one.
    if (!parser.positionalArguments().isEmpty()) {
        return fail(QStringLiteral("unexpected argument \"%1\"")
                        .arg(parser.positionalArguments().constFirst()));
    }
    ServerOptions o;
    // help and version are only recorded. Parsing goes on, so a bad value elsewhere still fails
    // even alongside --help.
    o.help = parser.isSet(QStringLiteral("help"));
    o.version = parser.isSet(QStringLiteral("version"));
    // Text flags are read before numbers, and the first error in that order is the one reported.
    if (auto error = readTexts(parser, o)) {
        return fail(*error);
    }
    if (auto error = readNumbers(parser, o)) {
        return fail(*error);
    }
    return {o, QString()};
}

}  // namespace dw::server
