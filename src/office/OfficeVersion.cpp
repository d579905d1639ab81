/*
 * Finds LibreOffice's major and minor version in LibreOfficeKit's JSON text by searching for the
 * ProductVersion key rather than parsing the JSON, and tells whether the fast path covers that
 * version.
 */
#include "office/OfficeVersion.h"

namespace dw::office {
namespace {

// A whole number at the front of text, moving past it; nothing without a digit there.
std::optional<int> leadingNumber(std::string_view& text) {
    int value = 0;
    std::size_t digits = 0;
    // At most four digits are taken, so value stays well inside int; "12345" gives 1234 and leaves
    // "5", which then fails the caller's '.' or '"' check.
    while (digits < text.size() && digits < 4 && text[digits] >= '0' && text[digits] <= '9')
        value = value * 10 + (text[digits++] - '0');
    if (digits == 0)
        return std::nullopt;
    text.remove_prefix(digits);
    return value;
}

}  // namespace

std::optional<OfficeVersion> officeVersionFromInfo(std::string_view json) {
    constexpr std::string_view kKey = "\"ProductVersion\"";
    const std::size_t key = json.find(kKey);
    if (key == std::string_view::npos)
        return std::nullopt;
    std::string_view rest = json.substr(key + kKey.size());
    // Spaces and colons are skipped in any mix, so both "ProductVersion" : "7.4" and
    // "ProductVersion":"7.4" reach the opening quote.
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == ':'))
        rest.remove_prefix(1);
    if (rest.empty() || rest.front() != '"')
        return std::nullopt;
    rest.remove_prefix(1);
    const auto major = leadingNumber(rest);
    if (!major || rest.empty() || rest.front() != '.')
        return std::nullopt;
    rest.remove_prefix(1);
    const auto minor = leadingNumber(rest);
    // The minor number must end at the closing quote: "7.4" gives 7.4, while "7.4.1" gives
    // nothing.
    if (!minor || rest.empty() || rest.front() != '"')
        return std::nullopt;
    return OfficeVersion{*major, *minor};
}

bool fastPathKnows(OfficeVersion version) {
    // 6.0 to 7.6, then the year-numbered versions 24.2 to 25.8.
    return (version.major >= 6 && version.major <= 7) ||
           (version.major >= 24 && version.major <= 25);
}

}  // namespace dw::office
