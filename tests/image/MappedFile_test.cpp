#include "image/MappedFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/common/TestSupport.h"

namespace {

using testsupport::TempPath;

// The rest of a file from a position that is not on a page boundary, and the
// stream left where it was.
TEST(MappedFile, RegularFileFromTheStreamsPosition) {
  const std::string path = TempPath("mapped.bin");
  std::vector<unsigned char> bytes(10000);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = (unsigned char)(i * 7 + i / 256);
  FILE* out = std::fopen(path.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), out), bytes.size());
  ASSERT_EQ(std::fclose(out), 0);
  for (long position : {0L, 1L, 4099L, 9999L, 10000L}) {
    FILE* in = std::fopen(path.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    ASSERT_EQ(std::fseek(in, position, SEEK_SET), 0);
    {
      const MappedFile rest(in, 16);  // the cap is for streams that are read only
      ASSERT_TRUE(rest.ok());
      ASSERT_EQ(rest.size(), bytes.size() - size_t(position)) << position;
      EXPECT_TRUE(std::equal(bytes.begin() + position, bytes.end(), rest.data())) << position;
    }
    EXPECT_EQ(std::ftell(in), position);
    std::fclose(in);
  }
  std::remove(path.c_str());
}

// A pipe is read, up to the cap.
TEST(MappedFile, PipeIsReadUpToTheCap) {
  FILE* pipe = popen("printf 'abcdefghij'", "r");
  ASSERT_NE(pipe, nullptr);
  ASSERT_EQ(std::fgetc(pipe), 'a');
  {
    const MappedFile rest(pipe, 6);
    ASSERT_TRUE(rest.ok());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(rest.data()), rest.size()), "bcdefg");
  }
  EXPECT_EQ(std::fgetc(pipe), 'h');
  pclose(pipe);
}

}  // namespace
