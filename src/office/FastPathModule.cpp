#include "office/FastPathModule.h"

#include <dlfcn.h>

#include <cstring>

#include "office/HelperJail.h"

namespace dw::office {
namespace {

#ifdef DW_HAVE_FAST_PATH
// Why the module is not to be loaded into this LibreOffice; nothing when it may be.
std::optional<std::string> versionRefusal(const std::optional<OfficeVersion>& version) {
    if (!version)
        return "LibreOffice did not say its version";
    if (!fastPathKnows(*version)) {
        return "LibreOffice " + std::to_string(version->major) + '.' +
               std::to_string(version->minor) + " is not a version this helper knows";
    }
    return std::nullopt;
}
#endif

// The module's entry point of that name, as a function of type Entry; null with the reason in
// why. The module stays loaded for the helper's life: its code serves every document.
template <typename Entry>
Entry moduleEntry(const char* name, std::string& why) {
#ifndef DW_HAVE_FAST_PATH
    (void)name;
    why = "built without the LibreOffice SDK";
    return nullptr;
#else
    const std::string module = programFolderOfThisProcess() + "/dapplewick-office-fast.so";
    // Local, so that its few symbols never stand in for the office's.
    void* library = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* error = dlerror();
        why = "the fast path module did not load (" + std::string(error ? error : module) + ")";
        return nullptr;
    }
    void* symbol = dlsym(library, name);
    if (!symbol) {
        why = "the fast path module has no entry point";
        return nullptr;
    }
    Entry entry = nullptr;
    static_assert(sizeof entry == sizeof symbol);
    std::memcpy(&entry, &symbol, sizeof entry);
    return entry;
#endif
}

// The module's entry point for this LibreOffice: none, with why, for a version the module
// is not to be loaded into (the reason after refusedAs) or a module that does not serve.
template <typename Entry>
Entry entryFor(const char* name, const std::optional<OfficeVersion>& version,
               const std::string& refusedAs, std::string& why) {
#ifdef DW_HAVE_FAST_PATH
    if (const auto refusal = versionRefusal(version)) {
        why = refusedAs + *refusal;
        return nullptr;
    }
#else
    (void)version;
    (void)refusedAs;
#endif
    return moduleEntry<Entry>(name, why);
}

}  // namespace

std::unique_ptr<RenderPath> loadFastPath(const std::string& programFolder,
                                         const std::optional<OfficeVersion>& version,
                                         std::string& why) {
    using Entry = RenderPath* (*)(const char*, std::string*);
    const auto entry =
        entryFor<Entry>("dwMakeInMemoryExport", version, "fast path unavailable: ", why);
    return entry ? std::unique_ptr<RenderPath>(entry(programFolder.c_str(), &why)) : nullptr;
}

std::unique_ptr<FontTracker> loadFontTracker(const std::string& programFolder,
                                             const std::optional<OfficeVersion>& version,
                                             std::string& why) {
    using Entry = FontTracker* (*)(const char*, std::string*);
    const auto entry = entryFor<Entry>("dwMakeFontTracker", version, "", why);
    return entry ? std::unique_ptr<FontTracker>(entry(programFolder.c_str(), &why)) : nullptr;
}

}  // namespace dw::office
