// dapplewick-server: the HTTP service over the conversion engine.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>

#include <QCoreApplication>

#include "server/ListenSocket.h"
#include "server/ServerOptions.h"
#include "server/Service.h"
#include "util/UniqueFd.h"

namespace {

int gSignalPipe = -1;

void onSignal(int signal) {
    const int saved = errno;
    const char byte = static_cast<char>(signal);
    [[maybe_unused]] const ssize_t ignored = ::write(gSignalPipe, &byte, 1);
    errno = saved;
}

void say(const QString& text) {
    std::fprintf(stderr, "dapplewick-server: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

// Waits up to timeout for a signal; its number, or 0.
int nextSignal(int fd, std::chrono::milliseconds timeout) {
    pollfd wanted{fd, POLLIN, 0};
    if (::poll(&wanted, 1, static_cast<int>(timeout.count())) <= 0) {
        return 0;
    }
    char byte = 0;
    return ::read(fd, &byte, 1) == 1 ? byte : 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    const dw::server::ServerParse parsed = dw::server::parseServerArguments(arguments);
    if (!parsed.options) {
        say(parsed.error +
            QStringLiteral("\nTry 'dapplewick-server --help' for more information."));
        return 2;
    }
    const dw::server::ServerOptions& options = *parsed.options;
    if (options.help) {
        std::fputs(dw::server::serverUsageText().toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("dapplewick-server %s\n", DW_VERSION);
        return 0;
    }

    std::optional<dw::server::BearerToken> token;
    if (!options.tokenFile.isEmpty()) {
        QString why;
        token = dw::server::BearerToken::fromFile(options.tokenFile, &why);
        if (!token) {
            say(why);
            return 2;
        }
    }
    dw::server::ListenSocket socket =
        dw::server::ListenSocket::open(options.listen, options.maxConnections);
    if (!socket.fd.valid()) {
        say(socket.error);
        return 2;
    }

    int pipeEnds[2] = {-1, -1};
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
        say(QStringLiteral("no pipe for signals"));
        return 1;
    }
    const dw::UniqueFd signalsIn(pipeEnds[0]);
    const dw::UniqueFd signalsOut(pipeEnds[1]);
    gSignalPipe = signalsOut.get();
    struct sigaction action {};
    action.sa_handler = &onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        sigaction(signal, &action, nullptr);
    }
    std::signal(SIGPIPE, SIG_IGN);

    {
        dw::server::Service service(options, std::move(token));
        QString why;
        if (!service.start(std::move(socket.fd), &why)) {
            say(why);
            return 1;
        }
        say(QStringLiteral("listening on http://%1").arg(socket.address));
        int signal = 0;
        while (signal == 0) {
            signal = nextSignal(signalsIn.get(), std::chrono::hours(1));
        }
        // Requests held may finish within the drain time; a second signal cuts it short.
        say(QStringLiteral("draining (signal %1)").arg(signal));
        const auto until =
            std::chrono::steady_clock::now() + std::chrono::seconds(options.drainSeconds);
        bool drained = false;
        while (!drained && std::chrono::steady_clock::now() < until) {
            drained = service.drain(std::chrono::seconds(0));
            if (!drained && nextSignal(signalsIn.get(), std::chrono::milliseconds(100)) != 0) {
                break;
            }
        }
        if (!drained) {
            say(QStringLiteral("stopping the requests still held"));
        }
        service.stopAll();
    }
    say(QStringLiteral("stopped"));
    return 0;
}
