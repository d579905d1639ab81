/*
 * Checks that com.sun.star.graphic.XGraphicRenderer has the shape the helper expects, using the
 * type description manager singleton of the office's component context. The expected shape is a
 * single XInterface base and one member: render, not oneway, returning void, with one in-only
 * XGraphic parameter. A missing type, any other shape or a UNO exception gives false with why set.
 */
#include "office/RendererInterfaceCheck.h"

#include <com/sun/star/container/XHierarchicalNameAccess.hpp>
#include <com/sun/star/reflection/XInterfaceMethodTypeDescription.hpp>
#include <com/sun/star/reflection/XInterfaceTypeDescription2.hpp>
#include <com/sun/star/reflection/XMethodParameter.hpp>

namespace dw::office {
namespace {

using css::uno::Reference;
using css::uno::UNO_QUERY;

bool named(const Reference<css::reflection::XTypeDescription>& type, const char* name) {
    return type.is() && type->getName().equalsAscii(name);
}

}  // namespace

bool rendererInterfaceAsBuilt(const Reference<css::uno::XComponentContext>& context,
                              std::string& why) {
    // why is set before any check, so every early return leaves it filled; only full success
    // clears it.
    why =
        "fast path unavailable: this LibreOffice's graphic renderer interface is not the one "
        "the helper was built with";
    try {
        const Reference<css::container::XHierarchicalNameAccess> types(
            context->getValueByName(
                "/singletons/com.sun.star.reflection.theTypeDescriptionManager"),
            UNO_QUERY);
        if (!types.is())
            return false;
        const Reference<css::reflection::XInterfaceTypeDescription2> renderer(
            types->getByHierarchicalName("com.sun.star.graphic.XGraphicRenderer"), UNO_QUERY);
        if (!renderer.is())
            return false;
        const auto bases = renderer->getBaseTypes();
        const auto members = renderer->getMembers();
        // Exactly one base and one member are required, so even an interface that merely gained a
        // method is refused.
        if (bases.getLength() != 1 || !named(bases[0], "com.sun.star.uno.XInterface") ||
            members.getLength() != 1)
            return false;
        const Reference<css::reflection::XInterfaceMethodTypeDescription> render(members[0],
                                                                                 UNO_QUERY);
        if (!render.is() || !render->getMemberName().equalsAscii("render") ||
            render->getReturnType()->getTypeClass() != css::uno::TypeClass_VOID ||
            render->isOneway())
            return false;
        const auto parameters = render->getParameters();
        // Requiring isIn and not isOut rules out an inout parameter, which reports both.
        if (parameters.getLength() != 1 || !parameters[0]->isIn() || parameters[0]->isOut() ||
            !named(parameters[0]->getType(), "com.sun.star.graphic.XGraphic"))
            return false;
    } catch (const css::uno::Exception&) {
        // A UNO exception from the lookup, such as NoSuchElementException for an unknown type
        // name, counts as a mismatch.
        return false;
    }
    why.clear();
    return true;
}

}  // namespace dw::office
