// Loaded into the cluster test's ssh server (LD_PRELOAD): the home folder that the password
// database gives every user is DW_TEST_HOME, so that the server reads the test's own
// authorized_keys, never a real ~/.ssh, and the commands it runs start in that home.
#include <dlfcn.h>
#include <pwd.h>

#include <cstdlib>

extern "C" passwd* getpwnam(const char* name) {
    using Lookup = passwd* (*)(const char*);
    static const auto real = reinterpret_cast<Lookup>(dlsym(RTLD_NEXT, "getpwnam"));
    passwd* entry = real != nullptr ? real(name) : nullptr;
    char* home = std::getenv("DW_TEST_HOME");
    if (entry != nullptr && home != nullptr) {
        entry->pw_dir = home;
    }
    return entry;
}
