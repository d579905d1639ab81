#include "office/OfficeContext.h"

#include <dlfcn.h>

#include <cstring>
#include <memory>

namespace dw::office {
namespace {

// comphelper::getProcessComponentContext()
constexpr const char* kAccessor = "_ZN10comphelper26getProcessComponentContextEv";

using ContextAccessor = css::uno::Reference<css::uno::XComponentContext> (*)();

struct LibraryCloser {
    void operator()(void* library) const { dlclose(library); }
};
using Library = std::unique_ptr<void, LibraryCloser>;

}  // namespace

css::uno::Reference<css::uno::XComponentContext> officeComponentContext(
    const std::string& programFolder, std::string& why) {
    // Only a library that is already loaded: RTLD_NOLOAD never brings in a second copy.
    Library library;
    for (const char* name : {"libmergedlo.so", "libcomphelper.so"}) {
        library.reset(dlopen((programFolder + '/' + name).c_str(), RTLD_LAZY | RTLD_NOLOAD));
        if (library)
            break;
    }
    void* symbol = dlsym(library ? library.get() : RTLD_DEFAULT, kAccessor);
    if (!symbol) {
        why = "this LibreOffice does not offer its component context";
        return {};
    }
    ContextAccessor accessor = nullptr;
    static_assert(sizeof accessor == sizeof symbol);
    std::memcpy(&accessor, &symbol, sizeof accessor);
    css::uno::Reference<css::uno::XComponentContext> context = accessor();
    if (!context.is())
        why = "LibreOffice gave no component context";
    return context;
}

}  // namespace dw::office
