#pragma once

#include <string>

#include <com/sun/star/uno/XComponentContext.hpp>

namespace dw::office {

// The component context of the office LibreOfficeKit runs in this process. LibreOfficeKit
// does not hand it out: it is the "DefaultContext" of the office's process service factory,
// which the office library's own accessor (comphelper::getProcessServiceFactory, returning
// its reference by value in every version the fast path knows; OfficeVersion.h) gives. The
// library is the one LibreOfficeKit loaded from programFolder. Null, with the reason in why,
// when this LibreOffice has no such accessor or it gives nothing.
css::uno::Reference<css::uno::XComponentContext> officeComponentContext(
    const std::string& programFolder, std::string& why);

}  // namespace dw::office
