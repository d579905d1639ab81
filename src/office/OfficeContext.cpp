#include "office/OfficeContext.h"

#include <dlfcn.h>

#include <cstring>
#include <memory>

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>

namespace dw::office {
namespace {

// comphelper::getProcessServiceFactory(). Not getProcessComponentContext(): that one returns
// a const reference since LibreOffice 24 under the same name, and calling it as returning a
// value crashes there.
constexpr const char* kAccessor = "_ZN10comphelper24getProcessServiceFactoryEv";

using FactoryAccessor = css::uno::Reference<css::lang::XMultiServiceFactory> (*)();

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
        why = "this LibreOffice does not offer its service factory";
        return {};
    }
    FactoryAccessor accessor = nullptr;
    static_assert(sizeof accessor == sizeof symbol);
    std::memcpy(&accessor, &symbol, sizeof accessor);
    const css::uno::Reference<css::beans::XPropertySet> factory(accessor(), css::uno::UNO_QUERY);
    css::uno::Reference<css::uno::XComponentContext> context;
    if (factory.is())
        factory->getPropertyValue("DefaultContext") >>= context;
    if (!context.is())
        why = "LibreOffice gave no component context";
    return context;
}

}  // namespace dw::office
