#pragma once

#include <QString>

namespace dw {

// The order in which a folder lists its entries for a Windows user: letter case ignored, and
// names that differ only in case by their exact text, so every disk gives the same order.
bool listsBefore(const QString& a, const QString& b);

}  // namespace dw
