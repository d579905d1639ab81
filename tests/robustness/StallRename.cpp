// Loaded into a Dapplewick program by the interrupt tests (LD_PRELOAD): the rename that ends
// every picture's write, of a hidden temporary file into place, never finishes. The program is
// then caught in the middle of a write, its temporary file on disk, for as long as the test
// needs; the file named by DW_TEST_STALLED_MARKER is made to say that it got there.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

extern "C" int rename(const char* from, const char* to) {
    using Rename = int (*)(const char*, const char*);
    static const Rename real = [] {
        Rename function = nullptr;
        void* symbol = ::dlsym(RTLD_NEXT, "rename");
        std::memcpy(&function, &symbol, sizeof function);
        return function;
    }();
    const char* marker = std::getenv("DW_TEST_STALLED_MARKER");
    const char* slash = std::strrchr(from, '/');
    if (marker != nullptr && (slash != nullptr ? slash[1] : from[0]) == '.') {
        const int fd = ::open(marker, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
        }
        while (true) {
            ::pause();
        }
    }
    return real(from, to);
}
