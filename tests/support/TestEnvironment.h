#pragma once

namespace dw::test {

// Puts every test program in the same surroundings, whoever starts it (ctest, a debugger, a
// developer's shell): the offscreen platform, a home and configuration folder inside the
// build tree instead of the user's, Qt's test mode, and DW_TEST_FIXTURES / DW_BIN_DIR naming
// the fixture decks and the built programs unless they are set already.
void prepareTestEnvironment();

}  // namespace dw::test
