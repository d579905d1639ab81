#include <gtest/gtest.h>

#include "server/upload/UploadPool.h"

namespace dw::server {
namespace {

using Clock = UploadPool::Clock;
using std::chrono::seconds;

// What the watchdog's verdicts are over time: uploads are told apart by their address.
TEST(UploadPool, CutsOffWhatIsTooSlowOrTooLateAndNothingElse) {
    UploadPace pace;
    pace.capacity = 3;
    pace.minBytesPerSecond = 1000;
    pace.window = seconds(10);
    pace.deadline = seconds(60);
    UploadPool pool(pace);
    const int brisk = 0, crawling = 0, steady = 0, fourth = 0;
    const Clock::time_point start = Clock::now();
    ASSERT_FALSE(pool.admit(&brisk, -1));
    ASSERT_FALSE(pool.admit(&crawling, -1));
    ASSERT_FALSE(pool.admit(&steady, -1));
    const auto full = pool.admit(&fourth, -1);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->status, 503);
    EXPECT_EQ(full->code, QStringLiteral("too_many_uploads"));

    pool.received(&brisk, 100000);
    pool.received(&crawling, 9999);  // one byte short of 1000 a second over the window
    pool.received(&steady, 10000);
    pool.enforce(start + seconds(5));  // within the first window: nobody is judged
    pool.enforce(start + seconds(11));
    EXPECT_EQ(pool.uploading(), 3);
    const auto tooSlow = pool.leave(&crawling);
    ASSERT_TRUE(tooSlow);
    EXPECT_EQ(tooSlow->status, 408);
    EXPECT_EQ(tooSlow->code, QStringLiteral("upload_too_slow"));
    EXPECT_FALSE(pool.leave(&crawling));  // left once

    // Each window is judged afresh; past the deadline, however brisk, an upload is cut off.
    pool.received(&brisk, 100000);
    pool.received(&steady, 10000);
    pool.enforce(start + seconds(22));
    pool.received(&brisk, 100000);
    pool.enforce(start + seconds(61));
    const auto late = pool.leave(&brisk);
    ASSERT_TRUE(late);
    EXPECT_EQ(late->code, QStringLiteral("upload_timeout"));
    EXPECT_TRUE(pool.leave(&steady));  // past the deadline too
    EXPECT_EQ(pool.uploading(), 0);
}

}  // namespace
}  // namespace dw::server
