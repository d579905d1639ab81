// dapplewick-server: the HTTP service over the conversion engine.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>

#include <QCoreApplication>

#include "server/ServerOptions.h"
#include "server/Service.h"
#include "server/http/ListenSocket.h"
#include "util/DescriptorLimit.h"
#include "util/UniqueFd.h"

namespace {

using dw::server::BearerToken;
using dw::server::ServerOptions;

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

// SIGTERM, SIGINT and SIGHUP, as bytes on a pipe that the main thread waits on.
class SignalPipe {
  public:
    bool open() {
        int ends[2] = {-1, -1};
        if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
            return false;
        }
        in_ = dw::UniqueFd(ends[0]);
        out_ = dw::UniqueFd(ends[1]);
        gSignalPipe = out_.get();
        struct sigaction action {};
        action.sa_handler = &onSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
            sigaction(signal, &action, nullptr);
        }
        std::signal(SIGPIPE, SIG_IGN);
        return true;
    }

    // Waits up to timeout for a signal; its number, or 0.
    int next(std::chrono::milliseconds timeout) const {
        pollfd wanted{in_.get(), POLLIN, 0};
        if (::poll(&wanted, 1, static_cast<int>(timeout.count())) <= 0) {
            return 0;
        }
        char byte = 0;
        return ::read(in_.get(), &byte, 1) == 1 ? byte : 0;
    }

  private:
    dw::UniqueFd in_;
    dw::UniqueFd out_;
};

// The options, or the exit status when there is nothing to serve (--help, --version, a
// mistake).
std::optional<int> handledWithoutServing(const dw::server::ServerParse& parsed) {
    if (!parsed.options) {
        say(parsed.error +
            QStringLiteral("\nTry 'dapplewick-server --help' for more information."));
        return 2;
    }
    if (parsed.options->help) {
        std::fputs(dw::server::serverUsageText().toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (parsed.options->version) {
        std::printf("dapplewick-server %s\n", DW_VERSION);
        return 0;
    }
    return std::nullopt;
}

// The token of --token-file, if any; false when the file cannot give one.
bool readToken(const ServerOptions& options, std::optional<BearerToken>* token) {
    if (options.tokenFile.isEmpty()) {
        return true;
    }
    QString why;
    *token = BearerToken::fromFile(options.tokenFile, &why);
    if (!*token) {
        say(why);
    }
    return token->has_value();
}

// Requests held may finish within the drain time; a second signal cuts it short. Then what
// is left is stopped.
void drainAndStop(dw::server::Service& service, const SignalPipe& signals,
                  std::chrono::seconds drainTime) {
    const auto until = std::chrono::steady_clock::now() + drainTime;
    bool drained = false;
    while (!drained && std::chrono::steady_clock::now() < until) {
        drained = service.drain(std::chrono::seconds(0));
        if (!drained && signals.next(std::chrono::milliseconds(100)) != 0) {
            break;
        }
    }
    if (!drained) {
        say(QStringLiteral("stopping the requests still held"));
    }
    service.stopAll();
}

// Serves until a signal, then drains: the exit status.
int serve(const ServerOptions& options, std::optional<BearerToken> token,
          dw::server::ListenSocket socket, const SignalPipe& signals) {
    dw::server::Service service(options, std::move(token));
    QString why;
    if (!service.start(std::move(socket.fd), &why)) {
        say(why);
        return 1;
    }
    say(QStringLiteral("listening on http://%1").arg(socket.address));
    int signal = 0;
    while (signal == 0) {
        signal = signals.next(std::chrono::hours(1));
    }
    say(QStringLiteral("draining (signal %1)").arg(signal));
    drainAndStop(service, signals, std::chrono::seconds(options.drainSeconds));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Every connection, upload and helper holds descriptors.
    dw::raiseDescriptorLimit();
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    const dw::server::ServerParse parsed = dw::server::parseServerArguments(arguments);
    if (const std::optional<int> status = handledWithoutServing(parsed)) {
        return *status;
    }
    const ServerOptions& options = *parsed.options;
    std::optional<BearerToken> token;
    if (!readToken(options, &token)) {
        return 2;
    }
    dw::server::ListenSocket socket =
        dw::server::ListenSocket::open(options.listen, options.maxConnections);
    if (!socket.fd.valid()) {
        say(socket.error);
        return 2;
    }
    SignalPipe signals;
    if (!signals.open()) {
        say(QStringLiteral("no pipe for signals"));
        return 1;
    }
    const int status = serve(options, std::move(token), std::move(socket), signals);
    if (status == 0) {
        say(QStringLiteral("stopped"));
    }
    return status;
}
