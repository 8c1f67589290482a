#pragma once
// Shared by every test program: scratch files, byte fixtures and the
// outside tools that serve as independent oracles.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace testsupport {

// A fresh folder for this test program (made once, under $TMPDIR or /tmp; removed
// at exit unless LUMIVEX_KEEP_TEST_FILES is set).
const std::string& TempDir();
// TempDir()/name.
std::string TempPath(const std::string& name);

bool ReadFileBytes(const std::string& path, std::vector<uint8_t>* bytes);
bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
bool WriteFileText(const std::string& path, const std::string& text);
// The file's bytes as text (empty when it cannot be read, which fails the test).
std::string ReadFileText(const std::string& path);
// The lines of text without their newlines; text after the last newline makes
// one more line.
std::vector<std::string> TextLines(const std::string& text);
bool FileExists(const std::string& path);
// The names in a folder, "." and ".." left out, in the folder's own order
// (none when it cannot be read).
std::vector<std::string> FolderEntries(const std::string& folder);

// Runs a shell command line (tests only), collecting stdout and stderr; returns
// the exit status, or -1 when it could not run.
int RunCommand(const std::string& command, std::string* output = nullptr);
// Quotes one argument for RunCommand.
std::string ShellQuote(const std::string& arg);
// True when an executable of that name is on PATH.
bool HaveTool(const std::string& name);

// Runs work() in a child process whose files may grow to at most limitBytes, as
// on a full disk (writes past it fail with EFBIG); returns the child's exit
// status (work's result), or -1 when the child did not exit normally.
int ExitStatusWithFileSizeLimit(uint64_t limitBytes, const std::function<int()>& work);
// Runs work() in a child process under setrlimit(resource, limitValue); returns
// the child's exit status, 125 when the limit could not be set, or -1 when the
// child did not exit normally.
int ExitStatusWithResourceLimit(int resource, uint64_t limitValue, const std::function<int()>& work);

}  // namespace testsupport

// Skips the test when an oracle tool is missing, or fails it when
// LUMIVEX_REQUIRE_TOOLS is set (./test.sh installs them all, so CI must have them).
#define REQUIRE_TOOL(name)                                                          \
  do {                                                                              \
    if (!testsupport::HaveTool(name)) {                                             \
      if (std::getenv("LUMIVEX_REQUIRE_TOOLS")) FAIL() << "missing tool " << name;  \
      GTEST_SKIP() << "missing tool " << name;                                      \
    }                                                                               \
  } while (0)
