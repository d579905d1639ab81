#pragma once

#include <QString>
#include <QStringList>

namespace dw {

// The endings of the presentation files the program reads (through LibreOffice Impress),
// without the dot: PowerPoint's decks, shows and templates, OpenDocument's, packed and flat,
// StarOffice's and Keynote's.
const QStringList& presentationExtensions();

// The ending of name when it is one of those, in lower case and without the dot; empty
// otherwise ("a.PPTX" -> "pptx", "notes.txt" -> "", "a.pptx." -> "").
QString presentationExtensionOf(const QString& name);

}  // namespace dw
