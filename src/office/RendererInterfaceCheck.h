#pragma once

#include <string>

#include <com/sun/star/uno/XComponentContext.hpp>

namespace dw::office {

// Whether this office describes com.sun.star.graphic.XGraphicRenderer as the fast path was
// built with it: one method, void render([in] XGraphic), after XInterface. It is the one
// interface the fast path implements that LibreOffice has not published (published ones never
// change), so an office that changed it would call into the wrong place. Asked of the
// office's own type description manager. False, with the reason in why, when not.
bool rendererInterfaceAsBuilt(const css::uno::Reference<css::uno::XComponentContext>& context,
                              std::string& why);

}  // namespace dw::office
