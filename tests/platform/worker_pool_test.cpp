// The helper threads of the software device: each job's pieces run exactly once, and a job is
// done when Run returns, whether or not a helper woke in time to join it.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "platform/gfx/worker_pool.h"

namespace vesk::test {
namespace {

TEST(WorkerPool, EveryPieceRunsOnceBeforeRunReturns) {
    for (int helpers : {0, 1, 3}) {
        gfx::WorkerPool pool(helpers);
        // Jobs one after another, as a frame sets up its triangles and then fills its bands:
        // small ones the caller may finish before a helper wakes, and larger ones.
        for (int job = 0; job < 2000; ++job) {
            const int count = job % 7 == 0 ? 200 : job % 5;
            std::vector<std::atomic<int>> runs(static_cast<std::size_t>(count));
            pool.Run(count, [&](int i) { runs[static_cast<std::size_t>(i)].fetch_add(1); });
            for (int i = 0; i < count; ++i) {
                ASSERT_EQ(runs[static_cast<std::size_t>(i)].load(), 1)
                    << helpers << " helpers, job " << job << ", piece " << i;
            }
        }
    }
}

}  // namespace
}  // namespace vesk::test
