// The path functions on any text, in both path styles.
#include <cstddef>
#include <cstdint>

#include <QString>

#include "FuzzCheck.h"
#include "util/Paths.h"

using namespace dw;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first byte splits the rest into a folder and a name for joinPath.
    const std::size_t split = size > 0 ? data[0] % (size) : 0;
    const char* text = reinterpret_cast<const char*>(data);
    const QString path = QString::fromUtf8(text, static_cast<qsizetype>(size));
    const QString folder = QString::fromUtf8(text, static_cast<qsizetype>(split));
    const QString name = QString::fromUtf8(text + split, static_cast<qsizetype>(size - split));

    for (const PathStyle style : {PathStyle::Windows, PathStyle::Posix}) {
        const QChar sep = separator(style);
        const QString file = fileNameOfPath(path, style);
        const QString parent = folderOfPath(path, style);
        DW_FUZZ_CHECK(parent + file == path);
        DW_FUZZ_CHECK(!file.contains(sep));
        DW_FUZZ_CHECK(parent.isEmpty() || parent.endsWith(sep));

        const QString collapsed = collapseSeparators(path, style);
        // Only the Windows network prefix may grow: one leading backslash becomes two.
        DW_FUZZ_CHECK(collapsed.size() <= path.size() + (style == PathStyle::Windows ? 1 : 0));
        QString withoutSeparators = path;
        withoutSeparators.remove(sep);
        QString collapsedWithout = collapsed;
        collapsedWithout.remove(sep);
        DW_FUZZ_CHECK(collapsedWithout == withoutSeparators);  // only separators go
        if (style == PathStyle::Posix) {
            DW_FUZZ_CHECK(!collapsed.contains(QStringLiteral("//")));
            DW_FUZZ_CHECK(collapseSeparators(collapsed, style) == collapsed);
        } else if (path.startsWith(sep)) {
            DW_FUZZ_CHECK(collapsed.startsWith(QString(2, sep)));  // network prefix kept
        }

        const QString joined = joinPath(folder, name, style);
        if (!name.isEmpty() && !name.contains(sep)) {
            DW_FUZZ_CHECK(fileNameOfPath(joined, style) == name);
        }
    }
    return 0;
}
