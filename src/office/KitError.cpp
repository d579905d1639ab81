#include "office/KitError.h"

#include <LibreOfficeKit/LibreOfficeKit.h>

namespace dw::office {

std::string kitError(LibreOfficeKit* kit) {
    char* text = kit->pClass->getError(kit);
    const std::string error = text ? text : "";
    if (text)
        kit->pClass->freeError(text);
    return error;
}

std::string kitErrorSuffix(LibreOfficeKit* kit) {
    const std::string error = kitError(kit);
    return error.empty() ? std::string(".") : " (" + error + ").";
}

}  // namespace dw::office
