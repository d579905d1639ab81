#pragma once

#include <QRect>
#include <QtMath>

namespace dw {

// Window layouts are kept in twips, as they were designed: 15 twips make one pixel at 96 dpi.
constexpr int TwipsToPixels(int twips) {
    return (twips * 2 + 15) / 30;
}

constexpr QRect TwipsRect(int left, int top, int width, int height) {
    return {TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height)};
}

}  // namespace dw
