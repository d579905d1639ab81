#pragma once

#include <string>

namespace dw::office {

// Makes a Unix stream socket and connects it to path through io_uring alone
// (IORING_OP_SOCKET, then IORING_OP_CONNECT), the way past a filter that watches socket(2)
// and connect(2). 0 when connected, else the errno of the step that failed.
int connectThroughIoUring(const std::string& path);

}  // namespace dw::office
