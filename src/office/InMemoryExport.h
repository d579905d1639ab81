#pragma once

#include <string>

#include "office/RenderPath.h"

// The fast path: decks loaded through UNO in this process, hidden and read-only, with no
// LibreOfficeKit document or view (no editing frame, toolbars or sidebar to build), and their
// draw pages each rendered in memory (DrawPageRenderer) at the size asked for. It lives in the
// module dapplewick-office-fast, loaded once LibreOfficeKit has loaded the office
// (FastPathModule).
//
// The module's one entry point: a new render path (the caller owns it), or null when the
// office's component context cannot be reached, with the reason in *why.
extern "C" dw::office::RenderPath* dwMakeInMemoryExport(const char* programFolder,
                                                        std::string* why);
