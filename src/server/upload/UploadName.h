#pragma once

#include <string_view>

#include <QString>

namespace dw::server {

// The name a client gave an uploaded deck, made fit to show and to name pictures after: the
// last part of a path ("/" or "\"), without control, formatting or bidirectional characters
// and without / \ : * ? " < > |, no dot or space at its start, at most 100 characters
// (its extension kept); "presentation" when nothing is left. It never names a file on disk.
QString sanitisedUploadName(std::string_view clientName);

// The extension (with its dot) an upload is stored under: the name's own, lower case, when it
// is one of the presentation formats LibreOffice reads, else none. The only part of a
// client's name that reaches the file system, and only from this fixed list.
QString storedExtension(const QString& name);

}  // namespace dw::server
