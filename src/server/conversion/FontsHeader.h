#pragma once

#include <vector>

#include <QByteArray>

#include "server/conversion/RequestConversion.h"

namespace dw::server {

// The Dapplewick-Fonts header of an answer that is pictures (which have no room for the
// results' "fonts"): each family the decks' text asked for that was drawn with another, as
// "REQUESTED=USED;KIND" items joined by ", " (names percent-encoded, several families that
// drew one joined by "+"), once each, in the order met. Empty when every family was drawn with
// itself, or the helpers could not tell.
QByteArray fontsHeader(const std::vector<DeckOutcome>& outcomes);

}  // namespace dw::server
