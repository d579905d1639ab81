#pragma once

#include <QImage>

#include "protocol/OfficeProtocol.h"

namespace dw {

// The picture of an IMAGE reply, opaque: B, G, R rows as BGR888 (the reply's own memory when
// it was received in place), anything else as RGB32 (transparent parts on white, as an
// exported bitmap has them). Throws Failure when the pixels cannot be read.
QImage slideImageFromReply(const office::Message& reply);

}  // namespace dw
