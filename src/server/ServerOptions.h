#pragma once

#include <optional>

#include <QString>
#include <QStringList>

namespace dw::server {

// What dapplewick-server is told on its command line. Every limit has a default that is safe
// on a machine of its own and within a container.
struct ServerOptions {
    QString listen = QStringLiteral("127.0.0.1:8080");  // ADDRESS:PORT ([::1]:8080 for IPv6)
    QString tokenFile;         // a bearer token every request but /health and /ready must carry
    QString resultsDir;        // where links' pictures and jobs are kept; default: our own
    QString linkSecretFile;    // the secret links are signed with; default: a random one
    int maxUploadMB = 100;     // all files of one request together
    int maxFiles = 20;         // presentations in one request
    int maxSlides = 500;       // slides rendered for one request
    int queue = 16;            // requests held at once; the next is answered 503
    int timeoutSeconds = 120;  // from a request's headers to its answer
    int helpers = 0;           // 0: one per processor this process may use
    int headerTimeoutSeconds = 10;  // to send a request's headers
    int idleTimeoutSeconds = 30;    // a connection that sends or reads nothing for this long
    int linkSeconds = 60;           // how long the links of a JSON answer stay valid
    int drainSeconds = 30;          // SIGTERM: how long requests held may still finish
    int maxConnections = 256;
    int maxConnectionsPerClient = 32;  // from one address; 0: no limit (behind a proxy)
    int maxUploads = 32;               // uploads taken in at once, apart from the queue
    int minUploadRateKB = 8;           // KB a second over every 10 s of an upload; 0: none
    int uploadTimeoutSeconds = 120;    // for a request's whole body
    int minHelpers = 1;                // helpers kept running while there is no work
    int jobLifetimeSeconds = 600;      // a finished job's record and pictures
    QStringList callbackHosts;         // hosts a job's callback may call
    QStringList corsOrigins;           // origins whose pages may call the API
    bool textLog = false;              // plain lines instead of JSON
    bool help = false;
    bool version = false;
};

struct ServerParse {
    std::optional<ServerOptions> options;
    QString error;
};

ServerParse parseServerArguments(const QStringList& arguments);

QString serverUsageText();

}  // namespace dw::server
