// The built editor under a real X server: starts with the bundled sample, stays
// up, and closes cleanly when told to.
#include <gtest/gtest.h>

#include "tests/common/TestSupport.h"

TEST(SmokeTest, EditorStartsWithTheSampleAndClosesCleanly) {
  REQUIRE_TOOL("xvfb-run");
  std::string editor = std::string(LUMIVEX_BINARY_DIR) + "/app/lumivex";
  std::string sample = std::string(LUMIVEX_SOURCE_DIR) + "/samples/sky.hdr";
  ASSERT_TRUE(testsupport::FileExists(editor));
  ASSERT_TRUE(testsupport::FileExists(sample));
  // Exit 3: it did not stay up; otherwise its own exit status after SIGTERM.
  std::string script = "env -u QT_QPA_PLATFORM " + testsupport::ShellQuote(editor) + " " +
                       testsupport::ShellQuote(sample) +
                       " & pid=$!; sleep 3; kill -0 $pid || exit 3; kill -TERM $pid; wait $pid";
  std::string output;
  int status = testsupport::RunCommand(
      "xvfb-run -a -s '-screen 0 1024x768x24' sh -c " + testsupport::ShellQuote(script), &output);
  EXPECT_EQ(status, 0) << output;
}
