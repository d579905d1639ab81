#include <gtest/gtest.h>

#include "server/watch/ConnectionWatch.h"

namespace dw::server {
namespace {

MHD_Connection* handle(std::uintptr_t n) {
    return reinterpret_cast<MHD_Connection*>(n);
}

// Who may connect: a client at its limit, or anyone when all are taken, gets room by cutting
// the connection idle longest; busy connections, and those just opened, are never cut for it.
TEST(ConnectionWatch, IdleConnectionsMakeRoomBusyOnesDoNot) {
    ConnectionWatch watch({4, 2, std::chrono::milliseconds(0)});
    const QString a = QStringLiteral("192.0.2.1");
    const QString b = QStringLiteral("192.0.2.2");
    ASSERT_TRUE(watch.admit(a));
    watch.opened(handle(1), -1, a);
    ASSERT_TRUE(watch.admit(a));
    watch.opened(handle(2), -1, a);
    // a is at its limit: its idle connection 1 is cut for the third.
    ASSERT_TRUE(watch.admit(a));
    watch.opened(handle(3), -1, a);
    watch.closed(handle(1));
    // With both of a's connections busy, a fourth from a is refused; b is not.
    watch.requestBegan(handle(2));
    watch.requestBegan(handle(3));
    EXPECT_FALSE(watch.admit(a));
    ASSERT_TRUE(watch.admit(b));
    watch.opened(handle(4), -1, b);
    ASSERT_TRUE(watch.admit(b));
    watch.opened(handle(5), -1, b);
    // All four taken: b's idle connection makes room for anyone.
    ASSERT_TRUE(watch.admit(QStringLiteral("192.0.2.3")));
    watch.closed(handle(4));
    watch.opened(handle(6), -1, QStringLiteral("192.0.2.3"));
    // Nothing idle is left to cut.
    watch.requestBegan(handle(5));
    watch.requestBegan(handle(6));
    EXPECT_FALSE(watch.admit(QStringLiteral("192.0.2.4")));
    // A request that ended leaves its connection idle again, so it may make room.
    watch.requestEnded(handle(2));
    EXPECT_TRUE(watch.admit(QStringLiteral("192.0.2.4")));
}

TEST(ConnectionWatch, AConnectionStillSendingItsFirstHeadersIsSpared) {
    ConnectionWatch watch({1, 0, std::chrono::hours(1)});
    ASSERT_TRUE(watch.admit(QStringLiteral("192.0.2.1")));
    watch.opened(handle(1), -1, QStringLiteral("192.0.2.1"));
    EXPECT_FALSE(watch.admit(QStringLiteral("192.0.2.2")));
}

}  // namespace
}  // namespace dw::server
