#pragma once

#include <QChar>

namespace dw {

// Windows paths keep "\" and the leading-backslash network rule; POSIX paths use "/" and
// have no network prefix. The program itself always uses the native style.
enum class PathStyle { Windows, Posix };

constexpr PathStyle nativePathStyle() {
#ifdef _WIN32
    return PathStyle::Windows;
#else
    return PathStyle::Posix;
#endif
}

constexpr QChar separator(PathStyle style) {
    return style == PathStyle::Windows ? QLatin1Char('\\') : QLatin1Char('/');
}

}  // namespace dw
