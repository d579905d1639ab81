#pragma once

#include <string>

#include "office/FontTracker.h"

// LibreOffice's font-mapping record reached through UNO (the toolkit's XFontMappingUse), in
// the module dapplewick-office-fast beside the fast path, loaded the same way
// (FastPathModule). It serves whichever path renders.
//
// The module's entry point: a new tracker (the caller owns it), or null when this LibreOffice
// does not record font mappings or its toolkit cannot be reached, with the reason in *why.
extern "C" dw::office::FontTracker* dwMakeFontTracker(const char* programFolder, std::string* why);
