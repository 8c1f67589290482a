#include "image/ParallelRows.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/common/TestSupport.h"

namespace {

// Every call of one ParallelRows run: its range and its thread.
struct Recorder {
  struct Call {
    int begin, end;
    std::thread::id thread;
  };
  std::mutex mutex;
  std::vector<Call> calls;

  void operator()(int begin, int end) {
    const std::lock_guard<std::mutex> lock(mutex);
    calls.push_back({begin, end, std::this_thread::get_id()});
  }
  std::set<std::thread::id> Threads() const {
    std::set<std::thread::id> ids;
    for (const Call& c : calls) ids.insert(c.thread);
    return ids;
  }
};

// The ranges sorted must tile [0, height) without a gap or an overlap.
::testing::AssertionResult TilesExactly(std::vector<Recorder::Call> calls, int height) {
  std::sort(calls.begin(), calls.end(), [](const Recorder::Call& a, const Recorder::Call& b) {
    return a.begin < b.begin;
  });
  int next = 0;
  for (const Recorder::Call& c : calls) {
    if (c.begin != next || c.end <= c.begin)
      return ::testing::AssertionFailure() << "range [" << c.begin << ", " << c.end << ") after row " << next;
    next = c.end;
  }
  if (next != height) return ::testing::AssertionFailure() << "rows end at " << next << " of " << height;
  return ::testing::AssertionSuccess();
}

TEST(ParallelRows, EveryRowExactlyOnceInRangesOfAtLeastTheMinimum) {
  struct Case { int height, minRows, limit; } cases[] = {
      {1, 1, 4}, {7, 1, 3}, {1000, 1, 7}, {1000, 16, 0}, {1001, 3, 5}, {64, 64, 8}, {129, 64, 8}, {5, 0, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.height << " rows, at least " << c.minRows << ", limit " << c.limit);
    const ScopedParallelThreadLimit limit(c.limit);
    Recorder recorder;
    std::vector<std::atomic<int>> visits(size_t(c.height));
    ParallelRows(c.height, c.minRows, [&](int begin, int end) {
      recorder(begin, end);
      for (int y = begin; y < end; ++y) visits[size_t(y)].fetch_add(1);
    });
    for (int y = 0; y < c.height; ++y) ASSERT_EQ(visits[size_t(y)].load(), 1) << "row " << y;
    EXPECT_TRUE(TilesExactly(recorder.calls, c.height));
    for (const Recorder::Call& call : recorder.calls)
      EXPECT_GE(call.end - call.begin, std::min(c.height, std::max(1, c.minRows)));
    EXPECT_LE(int(recorder.Threads().size()), ParallelThreadLimit());
  }
}

TEST(ParallelRows, NoRowsMeansNoCall) {
  for (int height : {0, -3}) {
    bool called = false;
    ParallelRows(height, 1, [&](int, int) { called = true; });
    EXPECT_FALSE(called) << height;
  }
}

// A limit of 1, and a job too small to split, are one call on the caller.
TEST(ParallelRows, LimitOneOrFewRowsRunInlineOnTheCaller) {
  struct Case { int limit, height, minRows; } cases[] = {{1, 100000, 1}, {8, 31, 16}, {8, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "limit " << c.limit << ", " << c.height << " rows");
    const ScopedParallelThreadLimit limit(c.limit);
    Recorder recorder;
    ParallelRows(c.height, c.minRows, std::ref(recorder));
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0].begin, 0);
    EXPECT_EQ(recorder.calls[0].end, c.height);
    EXPECT_EQ(recorder.calls[0].thread, std::this_thread::get_id());
  }
}

// Each call waits (up to a few seconds) until some other thread has taken a
// range too, so a run that never leaves the caller shows as one thread.
TEST(ParallelRows, LargeJobsUseSeveralThreads) {
  const ScopedParallelThreadLimit limit(4);
  Recorder recorder;
  std::atomic<int> running{0};
  std::atomic<int> peak{0};
  ParallelRows(64, 1, [&](int begin, int end) {
    recorder(begin, end);
    const int now = running.fetch_add(1) + 1;
    for (int seen = peak.load(); seen < now && !peak.compare_exchange_weak(seen, now);) {
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (peak.load() < 2 && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    running.fetch_sub(1);
  });
  EXPECT_GE(peak.load(), 2);
  EXPECT_GE(recorder.Threads().size(), 2u);
  EXPECT_LE(recorder.Threads().size(), 4u);
  EXPECT_TRUE(TilesExactly(recorder.calls, 64));
}

// A throwing range stops the hand-out; the caller gets the exception only after
// every running range has returned.
TEST(ParallelRows, AnExceptionReachesTheCallerAfterTheOtherRangesFinish) {
  for (int threads : {1, 4}) {
    const ScopedParallelThreadLimit limit(threads);
    std::atomic<int> running{0};
    std::atomic<int> rowsStarted{0};
    bool caught = false;
    try {
      ParallelRows(4000, 1, [&](int begin, int end) {
        running.fetch_add(1);
        rowsStarted.fetch_add(end - begin);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        if (begin <= 1000 && 1000 < end) {
          running.fetch_sub(1);
          throw std::runtime_error("row 1000");
        }
        running.fetch_sub(1);
      });
    } catch (const std::runtime_error& e) {
      caught = true;
      EXPECT_STREQ(e.what(), "row 1000");
      EXPECT_EQ(running.load(), 0) << "a range still ran after ParallelRows returned";
    }
    EXPECT_TRUE(caught) << threads;
    if (threads > 1) {
      EXPECT_LT(rowsStarted.load(), 4000) << "ranges kept starting after the failure";
    }
  }
}

// A child whose address space has room for no new thread stack: beyond the
// few stacks the C library keeps for reuse, threads cannot start (std::thread
// throws std::system_error), and the threads that did start and the caller
// share every row.
TEST(ParallelRows, ThreadsThatCannotStartLeaveTheRowsToTheCaller) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves address space of its own";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "AddressSanitizer reserves address space of its own";
#endif
#endif
  long pages = 0;
  std::ifstream("/proc/self/statm") >> pages;
  ASSERT_GT(pages, 0);
  const uint64_t mapped = uint64_t(pages) * uint64_t(sysconf(_SC_PAGESIZE));
  constexpr int kThreads = 64, kHeight = 64000;
  const int status = testsupport::ExitStatusWithResourceLimit(RLIMIT_AS, mapped + (uint64_t(4) << 20), [] {
    const ScopedParallelThreadLimit limit(kThreads);
    std::vector<std::atomic<int>> visits(kHeight);
    Recorder recorder;
    recorder.calls.reserve(kThreads * 16);
    // Every range waits, up to a common deadline, for all the threads to show
    // up, so a thread that did start is sure to take a range.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    ParallelRows(kHeight, 1, [&](int begin, int end) {
      recorder(begin, end);
      for (int y = begin; y < end; ++y) visits[size_t(y)].fetch_add(1);
      while (std::chrono::steady_clock::now() < deadline) {
        {
          const std::lock_guard<std::mutex> lock(recorder.mutex);
          if (recorder.Threads().size() >= size_t(kThreads)) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
    for (const std::atomic<int>& v : visits)
      if (v.load() != 1) return 2;
    const std::set<std::thread::id> threads = recorder.Threads();
    if (threads.size() >= size_t(kThreads)) return 3;
    return threads.count(std::this_thread::get_id()) ? 0 : 4;
  });
  EXPECT_EQ(status, 0) << "2: a row missed or repeated, 3: every thread started, 4: the caller did no row";
}

TEST(ParallelRows, ScopedLimitRestoresThePreviousOne) {
  const int automatic = ParallelThreadLimit();
  EXPECT_GE(automatic, 1);
  EXPECT_EQ(automatic, int(std::max(1u, std::thread::hardware_concurrency())));
  {
    const ScopedParallelThreadLimit outer(3);
    EXPECT_EQ(ParallelThreadLimit(), 3);
    {
      const ScopedParallelThreadLimit inner(1);
      EXPECT_EQ(ParallelThreadLimit(), 1);
    }
    EXPECT_EQ(ParallelThreadLimit(), 3);
  }
  EXPECT_EQ(ParallelThreadLimit(), automatic);
}

TEST(ParallelRows, MinRowsForWorkRoundsUp) {
  struct Case { int64_t perRow, perTask; int rows; } cases[] = {
      {4096, 1 << 15, 8}, {4095, 1 << 15, 9}, {1 << 20, 1 << 15, 1}, {0, 100, 100}, {1, int64_t(1) << 40, INT32_MAX},
  };
  for (const Case& c : cases) EXPECT_EQ(MinRowsForWork(c.perRow, c.perTask), c.rows) << c.perRow << " " << c.perTask;
}

}  // namespace
