/*
 * Exercises a growable array template through its public count, capacity and data, along with two
 * functions that print to stderr. Misuse of the array shows as a message there while the contents
 * stay as they were, so the tests capture stderr around a call and compare the exact text. A
 * subclass that logs the virtual hooks pins down which operations call them and in what order.
 * Calls that end the process run as death tests, which match the exit code and stderr of a child.
 */
#include "image/SchmArray.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

TEST(SchmArrayTest, CapacityDoublesFromOne) {
  SCHMARRAY<int> a(0);
  EXPECT_EQ(a.capacity, 0);
  EXPECT_EQ(a.data, nullptr);
  std::vector<int> seen;
  // Doubling alone would stay at 0, so the first Append has to step to 1; after that only an
  // Append that meets count equal to capacity grows.
  for (int i = 0; i < 5; ++i) {
    a.Append(i * 10);
    seen.push_back(a.capacity);
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 4, 4, 8}));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(a.data[i], i * 10);

  SCHMARRAY<int> preset(3);
  EXPECT_EQ(preset.capacity, 3);
  EXPECT_EQ(preset.count, 0);
}

TEST(SchmArrayTest, AppendingAnElementOfTheArrayWhileFull) {
  // The argument refers into the storage that growing replaces.
  SCHMARRAY<std::string> a(1);
  a.Append(std::string(40, 'x'));
  // Both self-appends meet a full array: count and capacity are 1 here and 2 on the next line.
  // Forty characters are too long for the usual in-object buffer, so a stale reference would read
  // freed memory.
  a.Append(a.data[0]);
  a.Append(a.data[1]);
  ASSERT_EQ(a.count, 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(a.data[i], std::string(40, 'x'));
}

TEST(SchmArrayTest, RemoveFillsTheHoleWithTheLastElement) {
  SCHMARRAY<char> a(0);
  for (char c : {'a', 'b', 'c'}) a.Append(c);
  CaptureStderr();
  a.remove(0);
  a.remove(-999);  // what a failed Find answers: ignored silently
  EXPECT_EQ(GetCapturedStderr(), "");
  ASSERT_EQ(a.count, 2);
  EXPECT_EQ(a.data[0], 'c');
  EXPECT_EQ(a.data[1], 'b');

  // With two elements left, 2 is the first index past the end. Unlike -999, -1 is reported.
  for (int bad : {5, 2, -1}) {
    CaptureStderr();
    a.remove(bad);
    EXPECT_EQ(GetCapturedStderr(), "SCHMARRAY::remove: invalid index " + std::to_string(bad) + "\n");
    EXPECT_EQ(a.count, 2);
    EXPECT_EQ(a.data[0], 'c');
  }
}

TEST(SchmArrayTest, FindSearchesFromTheEnd) {
  int x = 0, y = 0, absent = 0;
  SCHMARRAY<int*> a(0);
  EXPECT_EQ(a.Find(&x), -999);
  for (int* p : {&y, &x, &y, &x, &y}) a.Append(p);
  // x sits at 1 and 3, y at 0, 2 and 4, so the highest match is the answer.
  EXPECT_EQ(a.Find(&x), 3);
  EXPECT_EQ(a.Find(&y), 4);
  EXPECT_EQ(a.Find(&absent), -999);
  CaptureStderr();
  a.remove(a.Find(&absent));
  EXPECT_EQ(GetCapturedStderr(), "");
  EXPECT_EQ(a.count, 5);
}

TEST(SchmArrayTest, TruncateAndItsMisuse) {
  SCHMARRAY<int> a(0);
  for (int i = 0; i < 5; ++i) a.Append(i);
  struct Case {
    int index;
    const char* message;
  } cases[] = {{5, "SCHMARRAY::truncate: bad index 5\n"},  // the current count is reported too
               {-1, "SCHMARRAY::truncate: bad index -1\n"},
               {9, "SCHMARRAY::truncate: bad index 9\n"}};
  for (const Case& c : cases) {
    CaptureStderr();
    a.truncate(c.index);
    EXPECT_EQ(GetCapturedStderr(), c.message);
    EXPECT_EQ(a.count, 5);
  }
  CaptureStderr();
  a.truncate(2);
  EXPECT_EQ(GetCapturedStderr(), "");
  EXPECT_EQ(a.count, 2);
  EXPECT_EQ(a.capacity, 8);  // storage is never given back
}

TEST(SchmArrayTest, SetSize) {
  SCHMARRAY<int> a(0);
  a.SetSize(0);
  a.SetSize(-4);
  EXPECT_EQ(a.count, 0);
  a.SetSize(3);
  EXPECT_EQ(a.count, 3);
  EXPECT_GE(a.capacity, 3);
  a.Append(7);
  EXPECT_EQ(a.data[3], 7);
  a.SetSize(2);  // a smaller size just lowers the count
  EXPECT_EQ(a.count, 2);
  // Six is three doubled: the Append found the array full after SetSize(3), and the smaller size
  // kept the storage.
  EXPECT_EQ(a.capacity, 6);
}

int CompareStrings(const void* a, const void* b) {
  return static_cast<const std::string*>(a)->compare(*static_cast<const std::string*>(b));
}

TEST(SchmArrayTest, SortMovesClassElementsAsObjects) {
  // Short strings point into their own object; moved as raw bytes (as the C
  // library's sort moves them) they would read each other's characters.
  SCHMARRAY<std::string> a(0);
  for (const char* w : {"pear", "apple", "fig", "kiwi", "banana", "cherry", "date"}) a.Append(w);
  a.Sort(CompareStrings);
  const std::vector<std::string> sorted(a.data, a.data + a.count);
  EXPECT_EQ(sorted,
            (std::vector<std::string>{"apple", "banana", "cherry", "date", "fig", "kiwi", "pear"}));
}

// Records the hooks, and shows that Append grows through the virtual Grow.
class RecordingArray : public SCHMARRAY<int> {
 public:
  std::vector<std::string> log;
  // The index is the place the element leaves: remove(0) on three elements logs "moved 2".
  void OnElementMoved(int index) override { log.push_back("moved " + std::to_string(index)); }
  // The range is half open: truncate(1) on two elements logs 1-2.
  void OnRangeRemoved(int from, int to) override {
    log.push_back("removed " + std::to_string(from) + "-" + std::to_string(to));
  }
  void Grow(int n) override {
    log.push_back("grow " + std::to_string(n));
    SCHMARRAY<int>::Grow(n);
  }
};

// The second and third Append find the array full, so "grow 0" is followed by one "moved" for each
// element already stored. Clear reports the one remaining element as 0-1.
TEST(SchmArrayTest, HooksGoThroughTheSubclass) {
  RecordingArray a;
  a.Append(1);
  a.Append(2);
  a.Append(3);
  a.remove(0);
  a.truncate(1);
  a.Clear();
  EXPECT_EQ(a.log, (std::vector<std::string>{"grow 0", "grow 0", "moved 0", "grow 0", "moved 0",
                                             "moved 1", "moved 2", "removed 1-2", "removed 0-1"}));
}

TEST(DiagnosticsTest, ErrorPrintfIsBounded) {
  const std::string longText(3000, 'q');
  CaptureStderr();
  // The text is cut to 1023 characters, and the newline is still added after the cut.
  ErrorPrintf("%s", longText.c_str());
  ErrorPrintf("value %d of %s", 42, "x");
  EXPECT_EQ(GetCapturedStderr(), std::string(1023, 'q') + "\n" + "value 42 of x\n");
}

TEST(DiagnosticsDeathTest, FatalErrorPrintfAddsTheErrorTextAndExits) {
  EXPECT_EXIT(
      {
        errno = ENOENT;
        FatalErrorPrintf("cannot open %s", "points.m");
      },
      testing::ExitedWithCode(1), "^cannot open points.m: No such file or directory\n$");
}

// Sized so that 2^24 elements need 2^64 bytes. That product wraps to 0 in a 64-bit size_t, so Grow
// must catch the overflow instead of asking realloc for nothing. No object of this type is ever
// created.
struct Huge {
  char bytes[size_t(1) << 40];
};

TEST(DiagnosticsDeathTest, GrowingBeyondMemoryEndsTheProcess) {
  EXPECT_EXIT(
      {
        SCHMARRAY<Huge> a(0);
        a.Grow(1 << 24);
      },
      testing::ExitedWithCode(1), "^SCHMARRAY: realloc failed: Cannot allocate memory\n$");
}

}  // namespace
