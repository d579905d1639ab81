#pragma once

#include <string>

#include <com/sun/star/uno/Exception.hpp>
#include <rtl/ustring.hxx>

#include "office/OfficeBackend.h"

// What the fast path module's UNO code shares: texts between UTF-8 and LibreOffice's strings,
// and LibreOffice's exceptions turned into the helper's failures.
namespace dw::office {

inline rtl::OUString ouString(const std::string& text) {
    return rtl::OStringToOUString(rtl::OString(text.c_str(), static_cast<sal_Int32>(text.size())),
                                  RTL_TEXTENCODING_UTF8);
}

inline std::string utf8(const rtl::OUString& text) {
    return rtl::OUStringToOString(text, RTL_TEXTENCODING_UTF8).getStr();
}

// Runs a UNO action; every exception LibreOffice throws becomes the helper's failure: what
// for the user, LibreOffice's words as its detail.
template <typename Action>
auto guarded(const std::string& what, Action&& action) -> decltype(action()) {
    try {
        return action();
    } catch (const BackendFailure&) {
        throw;
    } catch (const css::uno::Exception& e) {
        throw BackendFailure(what + ".", FailureKind::Other, utf8(e.Message));
    }
}

}  // namespace dw::office
