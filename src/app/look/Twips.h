#pragma once

#include <QRect>
#include <QtMath>

namespace dw {

// Window layouts are kept in twips, as they were designed: 15 twips make one pixel at 96 dpi.
constexpr int twipsToPixels(int twips) {
    return (twips * 2 + 15) / 30;
}

constexpr QRect twipsRect(int left, int top, int width, int height) {
    return {twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height)};
}

}  // namespace dw
