#include "office/FastPathModule.h"

#include <dlfcn.h>

#include <cstring>

#include "office/HelperJail.h"

namespace dw::office {

std::unique_ptr<RenderPath> loadFastPath(const std::string& programFolder,
                                         const std::optional<OfficeVersion>& version,
                                         std::string& why) {
#ifndef DW_HAVE_FAST_PATH
    (void)programFolder;
    (void)version;
    why = "built without the LibreOffice SDK";
    return nullptr;
#else
    if (!version) {
        why = "fast path unavailable: LibreOffice did not say its version";
        return nullptr;
    }
    if (!fastPathKnows(*version)) {
        why = "fast path unavailable: LibreOffice " + std::to_string(version->major) + '.' +
              std::to_string(version->minor) + " is not a version this helper knows";
        return nullptr;
    }
    const std::string module = programFolderOfThisProcess() + "/dapplewick-office-fast.so";
    // Kept loaded for the helper's life: its code serves every document. Local, so that its
    // few symbols never stand in for the office's.
    void* library = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* error = dlerror();
        why = "the fast path module did not load (" + std::string(error ? error : module) + ")";
        return nullptr;
    }
    using Entry = RenderPath* (*)(const char*, std::string*);
    void* symbol = dlsym(library, "dwMakeInMemoryExport");
    if (!symbol) {
        why = "the fast path module has no entry point";
        return nullptr;
    }
    Entry entry = nullptr;
    static_assert(sizeof entry == sizeof symbol);
    std::memcpy(&entry, &symbol, sizeof entry);
    return std::unique_ptr<RenderPath>(entry(programFolder.c_str(), &why));
#endif
}

}  // namespace dw::office
