/*
 * Copies LibreOfficeKit's last error into a string, freeing the kit's buffer when one came.
 */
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

}  // namespace dw::office
