// Can one helper open a deck once and fork a sibling that renders from the copy? A measured
// prototype, nothing the helper uses. LibreOffice runs threads, and after fork() only the
// calling thread exists in the child: whatever another thread held (a lock, a loop the
// renderer waits on) is held for ever there. So the process is first brought down to one
// thread where the office offers it (LibreOfficeKit's joinThreads, in unipoll mode where the
// caller drives the office's main loop: SAL_LOK_OPTIONS=unipoll), and the threads left are
// listed either way.
//
//   dw_fork_after_open probe                      what this LibreOffice offers for a fork
//   dw_fork_after_open single OUT DECK [FROM TO]  one process renders slides FROM..TO
//   dw_fork_after_open fork OUT DECK [--no-join]  open, render slide 1, fork; the parent
//                                                 renders the first half of the rest, the
//                                                 child the second
//   dw_fork_after_open repeat DECK TIMES          fork TIMES times at varied moments, each
//                                                 child drawing a slide the parent drew;
//                                                 counts children hung, crashed or different
//
// Each rendered slide gives a line "N HASH" in OUT (the child's in OUT.child): a hash of the
// picture's rows top-down, so that runs compare by `sort | diff`. Figures (threads, CPU,
// memory, the fork's cost) go to stderr. The LibreOffice used is DW_LIBREOFFICE_PROGRAM's, as
// for the helper.
#include <dlfcn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include <QCoreApplication>
#include <QTemporaryDir>

#define LOK_USE_UNSTABLE_API
#include <LibreOfficeKit/LibreOfficeKit.h>
#include <LibreOfficeKit/LibreOfficeKitInit.h>

#include "SlideRows.h"
#include "office/LibreOfficeBackend.h"

namespace {

using dw::office::LibreOfficeBackend;
using dw::office::RenderedSlide;

// LibreOfficeKit's class as newer offices have it: the members of the system's header (7.4)
// and those added after them, in their order. 25.2's order was read from its library's code:
// the member at joinThreads' place calls the thread pool's joinThreadsIfIdle, the one two
// places on comphelper's setForkedChild. Only what nSize says is there may be called.
struct KitClassLater {
    LibreOfficeKitClass known;
    void (*dumpState)(LibreOfficeKit*, const char*, char**);
    char* (*extractRequest)(LibreOfficeKit*, const char*);
    void (*trimMemory)(LibreOfficeKit*, int);
    void* (*startURP)(LibreOfficeKit*, void*, void*, int (*)(void*, const signed char*, int),
                      int (*)(void*, signed char*, int));
    void (*stopURP)(LibreOfficeKit*, void*);
    int (*joinThreads)(LibreOfficeKit*);
    void (*startThreads)(LibreOfficeKit*);
    void (*setForkedChild)(LibreOfficeKit*, bool);
};

template <typename Member>
bool kitHas(LibreOfficeKit* kit, Member KitClassLater::*member) {
    const auto* base = reinterpret_cast<const char*>(kit->pClass);
    const auto* at = reinterpret_cast<const KitClassLater*>(base);
    const auto offset = static_cast<std::size_t>(reinterpret_cast<const char*>(&(at->*member)) -
                                                 reinterpret_cast<const char*>(at));
    return offset < kit->pClass->nSize;
}

const KitClassLater& later(LibreOfficeKit* kit) {
    return *reinterpret_cast<const KitClassLater*>(kit->pClass);
}

// The office LibreOfficeBackend loaded: LibreOfficeKit hands every caller its one instance.
LibreOfficeKit* kitOfThisProcess() {
    return lok_init_2(LibreOfficeBackend::findProgramFolder().c_str(), nullptr);
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The process's threads by name, e.g. "3: dw_fork_after_o lo_startmain ...".
std::string threadList() {
    int count = 0;
    std::string names;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::string name = readFile(task.path() / "comm");
        if (!name.empty() && name.back() == '\n')
            name.pop_back();
        names += ' ' + name;
        ++count;
    }
    return std::to_string(count) + ":" + names;
}

// The lines of /proc/self/smaps_rollup that tell what a copy-on-write child made its own.
std::string memoryFigures() {
    std::istringstream lines(readFile("/proc/self/smaps_rollup"));
    std::string line;
    std::string figures;
    for (const char* key : {"Rss:", "Pss:", "Shared_Dirty:", "Private_Dirty:", "Private_Clean:"}) {
        lines.clear();
        lines.seekg(0);
        while (std::getline(lines, line)) {
            if (line.rfind(key, 0) == 0) {
                std::istringstream fields(line.substr(std::strlen(key)));
                long kb = 0;
                fields >> kb;
                figures += std::string(key) + ' ' + std::to_string(kb / 1024) + " MB  ";
            }
        }
    }
    return figures;
}

double seconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

std::string cpuOf(int who) {
    rusage use{};
    getrusage(who, &use);
    char text[96];
    std::snprintf(text, sizeof text, "user %.2f s sys %.2f s", seconds(use.ru_utime),
                  seconds(use.ru_stime));
    return text;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A hash of the picture's rows top-down (the helper turns bottom-up rows over the same way).
std::size_t pictureHash(const RenderedSlide& slide) {
    const std::hash<std::string_view> hash;
    if (slide.rowCount == 0)
        return hash(slide.bytes);
    std::size_t sum = 0;
    const char* row = dw::bench::lowestRow(slide);
    const std::ptrdiff_t step = slide.rowStep < 0 ? -slide.rowStep : slide.rowStep;
    for (std::size_t n = 0; n < slide.rowCount; ++n, row += step)
        sum = sum * 1099511628211ULL ^ hash(std::string_view(row, slide.rowBytes));
    return sum;
}

// The picture as PNG in DW_FORK_PICTURES (when set), for looking at what a child drew
// differently.
void savePicture(const RenderedSlide& slide, const std::string& name) {
    const char* folder = std::getenv("DW_FORK_PICTURES");
    if (!folder || slide.rowCount == 0)
        return;
    dw::bench::bgrRowsImage(slide).save(QString::fromLocal8Bit(folder) + QLatin1Char('/') +
                                        QString::fromStdString(name));
}

void renderSlides(LibreOfficeBackend& office, std::int64_t from, std::int64_t to,
                  std::ofstream& out) {
    for (std::int64_t n = from; n <= to; ++n)
        out << n << ' ' << std::hex << pictureHash(office.render(n, office.extent(n))) << std::dec
            << '\n';
    out.flush();
}

void reportFacilities(LibreOfficeKit* kit) {
    char* info = kit->pClass->getVersionInfo(kit);
    std::fprintf(stderr, "version: %s\n", info ? info : "?");
    std::free(info);
    const char* options = std::getenv("SAL_LOK_OPTIONS");
    std::fprintf(stderr, "SAL_LOK_OPTIONS=%s\n", options ? options : "");
    std::fprintf(stderr, "class size %zu bytes (%zu members); the system header's %zu\n",
                 kit->pClass->nSize, (kit->pClass->nSize - sizeof(std::size_t)) / sizeof(void*),
                 sizeof(LibreOfficeKitClass));
    std::fprintf(stderr, "runLoop %d  trimMemory %d  joinThreads %d  setForkedChild %d\n",
                 LIBREOFFICEKIT_HAS(kit, runLoop), kitHas(kit, &KitClassLater::trimMemory),
                 kitHas(kit, &KitClassLater::joinThreads),
                 kitHas(kit, &KitClassLater::setForkedChild));
    // Where each later member points, as an offset into the office's library, for reading
    // its code (objdump) when the member order is in doubt.
    Dl_info where{};
    for (std::size_t i = sizeof(LibreOfficeKitClass); i < kit->pClass->nSize; i += sizeof(void*)) {
        void* member =
            *reinterpret_cast<void* const*>(reinterpret_cast<const char*>(kit->pClass) + i);
        if (dladdr(member, &where) && where.dli_fbase)
            std::fprintf(stderr, "  member at %zu: %s+0x%zx\n", i, where.dli_fname,
                         static_cast<std::size_t>(static_cast<char*>(member) -
                                                  static_cast<char*>(where.dli_fbase)));
    }
    std::fprintf(stderr, "threads: %s\n", threadList().c_str());
}

}  // namespace

namespace {

struct Session {
    QTemporaryDir profile;
    LibreOfficeBackend office{LibreOfficeBackend::findProgramFolder(),
                              profile.path().toStdString()};
};

int probe() {
    LibreOfficeKit* kit = kitOfThisProcess();
    reportFacilities(kit);
    if (kitHas(kit, &KitClassLater::joinThreads)) {
        const int joined = later(kit).joinThreads(kit);
        std::fprintf(stderr, "joinThreads with no deck open: %d; threads now %s\n", joined,
                     threadList().c_str());
    }
    return 0;
}

int single(LibreOfficeBackend& office, const std::string& out, const std::string& deck,
           std::int64_t from, std::int64_t to) {
    const auto start = std::chrono::steady_clock::now();
    office.open(deck, deck);
    std::fprintf(stderr, "opened in %.2f s (%s); threads %s\n", secondsSince(start),
                 cpuOf(RUSAGE_SELF).c_str(), threadList().c_str());
    const std::int64_t count = office.count();
    std::ofstream hashes(out);
    renderSlides(office, std::max<std::int64_t>(from, 1), to > 0 ? std::min(to, count) : count,
                 hashes);
    std::fprintf(stderr, "single: wall %.2f s, %s\n", secondsSince(start),
                 cpuOf(RUSAGE_SELF).c_str());
    return 0;
}

// Brings the office down to the calling thread where it offers that; true when it says so.
bool joinOfficeThreads(LibreOfficeKit* kit) {
    if (!kitHas(kit, &KitClassLater::joinThreads)) {
        std::fprintf(stderr, "this LibreOffice has no joinThreads\n");
        return false;
    }
    const auto start = std::chrono::steady_clock::now();
    const int joined = later(kit).joinThreads(kit);
    std::fprintf(stderr, "joinThreads: %d in %.3f s\n", joined, secondsSince(start));
    return joined != 0;
}

// The configuration writer ends on its own once it has written the profile (7.4 has no
// joinThreads to end it): it is waited for, up to limit seconds; how long it took. Other
// threads never end by themselves and are not waited for.
double waitForConfigurationWriter(double limit) {
    const auto start = std::chrono::steady_clock::now();
    while (threadList().find("configmgrWriter") != std::string::npos && secondsSince(start) < limit)
        usleep(20 * 1000);
    return secondsSince(start);
}

void tellForked(LibreOfficeKit* kit, bool child) {
    if (kitHas(kit, &KitClassLater::setForkedChild))
        later(kit).setForkedChild(kit, child);
}

// A hung child ends at its alarm, and no child outlives the bench. LibreOffice's signal
// handler would turn a crash, or that alarm, into exit status 255: the parent is to see each
// as what it is.
void watchChild(unsigned seconds) {
    for (const int signal : {SIGALRM, SIGSEGV, SIGBUS, SIGABRT, SIGILL, SIGFPE})
        std::signal(signal, SIG_DFL);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    alarm(seconds);
}

// The child's half: rendered, its figures told, and gone without the office's shutdown (as
// the helper goes).
[[noreturn]] void childHalf(LibreOfficeBackend& office, LibreOfficeKit* kit, const std::string& out,
                            std::int64_t from, std::int64_t to) {
    watchChild(300);
    const auto start = std::chrono::steady_clock::now();
    std::fprintf(stderr, "child: after fork %s\n", memoryFigures().c_str());
    tellForked(kit, true);
    std::ofstream hashes(out + ".child");
    renderSlides(office, from, from, hashes);
    std::fprintf(stderr, "child: first slide in %.3f s\n", secondsSince(start));
    renderSlides(office, from + 1, to, hashes);
    std::fprintf(stderr, "child: slides %lld..%lld in %.2f s, %s, threads %s\n",
                 static_cast<long long>(from), static_cast<long long>(to), secondsSince(start),
                 cpuOf(RUSAGE_SELF).c_str(), threadList().c_str());
    std::fprintf(stderr, "child: at the end %s\n", memoryFigures().c_str());
    std::fflush(stderr);
    std::_Exit(0);
}

int waitForChild(pid_t child) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status)) {
        std::fprintf(stderr, "parent: the child died of signal %d (%s)\n", WTERMSIG(status),
                     strsignal(WTERMSIG(status)));
        return 1;
    }
    return WEXITSTATUS(status);
}

int forked(LibreOfficeBackend& office, const std::string& out, const std::string& deck, bool join) {
    const auto start = std::chrono::steady_clock::now();
    LibreOfficeKit* kit = kitOfThisProcess();
    office.open(deck, deck);
    std::ofstream hashes(out);
    renderSlides(office, 1, 1, hashes);
    const std::int64_t count = office.count();
    std::fprintf(stderr, "parent: opened and slide 1 in %.2f s (%s)\n", secondsSince(start),
                 cpuOf(RUSAGE_SELF).c_str());
    std::fprintf(stderr, "parent: threads before joining %s\n", threadList().c_str());
    if (join)
        joinOfficeThreads(kit);
    const double waited = waitForConfigurationWriter(10);
    std::fprintf(stderr, "parent: waited %.2f s for the configuration writer\n", waited);
    std::fprintf(stderr, "parent: threads at the fork %s\n", threadList().c_str());
    std::fprintf(stderr, "parent: at the fork %s\n", memoryFigures().c_str());
    const std::int64_t half = 1 + (count - 1) / 2;
    std::fflush(stderr);
    hashes.flush();
    const auto forking = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0)
        childHalf(office, kit, out, half + 1, count);
    std::fprintf(stderr, "parent: fork() took %.4f s\n", secondsSince(forking));
    tellForked(kit, false);
    renderSlides(office, 2, half, hashes);
    std::fprintf(stderr, "parent: slides 2..%lld done at %.2f s, %s\n",
                 static_cast<long long>(half), secondsSince(start), cpuOf(RUSAGE_SELF).c_str());
    const int status = waitForChild(child);
    std::fprintf(stderr, "fork: wall %.2f s; parent %s; child %s\n", secondsSince(start),
                 cpuOf(RUSAGE_SELF).c_str(), cpuOf(RUSAGE_CHILDREN).c_str());
    return status;
}

// One fork of the repeated test: the child draws slide again (and its neighbour) and says
// whether its picture is the parent's; hung, crashed or different children are counted.
struct ForkTally {
    int same = 0;
    int different = 0;
    int hung = 0;
    int crashed = 0;
    int unsteady = 0;  // slides the parent itself drew differently twice: no fork for them
};

void forkOnce(LibreOfficeBackend& office, LibreOfficeKit* kit, std::int64_t slide,
              std::int64_t count, ForkTally& tally) {
    const std::size_t expected = pictureHash(office.render(slide, office.extent(slide)));
    if (pictureHash(office.render(slide, office.extent(slide))) != expected) {
        ++tally.unsteady;
        return;
    }
    usleep(static_cast<useconds_t>(slide * 7919 % 200) * 1000);  // forks at varied moments
    if (kitHas(kit, &KitClassLater::joinThreads))
        later(kit).joinThreads(kit);
    const pid_t child = fork();
    if (child == 0) {
        watchChild(20);
        tellForked(kit, true);
        const RenderedSlide picture = office.render(slide, office.extent(slide));
        const std::size_t drawn = pictureHash(picture);
        if (drawn != expected) {
            std::fprintf(stderr, "child: slide %lld at %lld x %lld, format %d, %zu rows\n",
                         static_cast<long long>(slide), static_cast<long long>(picture.width),
                         static_cast<long long>(picture.height), static_cast<int>(picture.format),
                         picture.rowCount);
            savePicture(picture, "child-" + std::to_string(slide) + ".png");
        }
        const std::int64_t next = slide % count + 1;
        office.render(next, office.extent(next));
        std::_Exit(drawn == expected ? 0 : 3);
    }
    tellForked(kit, false);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM)
        ++tally.hung;
    else if (WIFSIGNALED(status) && ++tally.crashed)
        std::fprintf(stderr, "slide %lld: the child died of %s\n", static_cast<long long>(slide),
                     strsignal(WTERMSIG(status)));
    else if (WEXITSTATUS(status) != 3 && WEXITSTATUS(status) != 0 && ++tally.crashed)
        std::fprintf(stderr, "slide %lld: the child ended with status %d\n",
                     static_cast<long long>(slide), WEXITSTATUS(status));
    else if (WEXITSTATUS(status) != 0 && ++tally.different) {
        std::fprintf(stderr, "slide %lld: the child drew it differently\n",
                     static_cast<long long>(slide));
        savePicture(office.render(slide, office.extent(slide)),
                    "parent-" + std::to_string(slide) + ".png");
    } else
        ++tally.same;
}

int repeated(LibreOfficeBackend& office, const std::string& deck, int times) {
    LibreOfficeKit* kit = kitOfThisProcess();
    office.open(deck, deck);
    const std::int64_t count = office.count();
    ForkTally tally;
    for (int i = 0; i < times; ++i) {
        forkOnce(office, kit, 1 + (i * 7) % count, count, tally);
        if (i == 0)
            std::fprintf(stderr, "threads at a fork: %s\n", threadList().c_str());
    }
    std::fprintf(stderr,
                 "%d slides, %d drawn differently twice by one process; of the others' forks: "
                 "%d same, %d different, %d hung, %d crashed\n",
                 times, tally.unsteady, tally.same, tally.different, tally.hung, tally.crashed);
    return tally.same + tally.unsteady == times ? 0 : 1;
}

int usage() {
    std::fprintf(stderr,
                 "usage: dw_fork_after_open probe\n"
                 "       dw_fork_after_open single OUT DECK [FROM TO]\n"
                 "       dw_fork_after_open fork OUT DECK [--no-join]\n"
                 "       dw_fork_after_open repeat DECK TIMES\n");
    return 2;
}

// In unipoll mode the office's main loop runs on the caller's thread, in runLoop, and the
// office is only whole once that loop runs (its application object is made there): the job
// runs from the loop's first poll, and the process ends when it is done.
struct LoopJob {
    std::function<int()> job;
    bool started = false;
};

int pollOnce(void* data, int /*timeoutMicroseconds*/) {
    auto* loop = static_cast<LoopJob*>(data);
    if (!loop->started) {
        loop->started = true;
        int status = 1;
        try {
            status = loop->job();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
        }
        std::fflush(stderr);
        std::_Exit(status);
    }
    return 0;
}

void wakeNobody(void* /*data*/) {}

int runJob(const std::function<int()>& job) {
    const char* options = std::getenv("SAL_LOK_OPTIONS");
    if (!options || std::string_view(options).find("unipoll") == std::string_view::npos)
        return job();
    LibreOfficeKit* kit = kitOfThisProcess();
    LoopJob loop{job};
    kit->pClass->runLoop(kit, pollOnce, wakeNobody, &loop);
    std::fprintf(stderr, "the office's loop ended before the job ran\n");
    return 1;
}

std::function<int()> jobOf(int argc, char** argv, LibreOfficeBackend& office) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "probe" && argc == 2)
        return probe;
    if (mode == "single" && (argc == 4 || argc == 6)) {
        const std::int64_t from = argc == 6 ? std::stoll(argv[4]) : 1;
        const std::int64_t to = argc == 6 ? std::stoll(argv[5]) : 0;
        return [=, &office] {
            return single(office, argv[2], std::filesystem::absolute(argv[3]), from, to);
        };
    }
    if (mode == "fork" && (argc == 4 || argc == 5)) {
        const bool join = argc == 4 || std::string(argv[4]) != "--no-join";
        return [=, &office] {
            return forked(office, argv[2], std::filesystem::absolute(argv[3]), join);
        };
    }
    if (mode == "repeat" && argc == 4) {
        const int times = std::stoi(argv[3]);
        return [=, &office] { return repeated(office, std::filesystem::absolute(argv[2]), times); };
    }
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int status = 2;
    try {
        Session session;
        const std::function<int()> job = jobOf(argc, argv, session.office);
        // The profile goes with the job, also where the office's loop ends the process (a
        // forked child leaves it to its parent, which outlives it).
        status = job ? runJob([&] {
            const int done = job();
            session.profile.remove();
            return done;
        })
                     : usage();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        status = 1;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);  // as the helper does: LibreOffice's own shutdown adds nothing here
}
