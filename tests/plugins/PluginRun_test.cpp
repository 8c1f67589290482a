/*
 * Starts real plug-in programs through QueryPluginUsage and RunPlugin and checks the outcome, the
 * message for the user, the result image and what is left on disk. A request takes its options
 * from usage text, either asked of the plug-in or written in the test, and its values must line up
 * with those options by index. The image and the folder are lent to the request by the test.
 * Several tests replace the image writer to look into the run folder, or to change it, before the
 * plug-in starts, since the folder is gone once RunPlugin returns. The last tests cover processes
 * and folders that outlive a hang or a killed editor.
 */
#include "plugins/PluginRun.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "image/PrivateFolder.h"
#include "tests/common/TestSupport.h"
#include "tests/plugins/TestPlugins.h"

namespace {

// A folder of its own for each test's private run folders, so a test can see
// that none is left behind.
std::string FreshFolder(const std::string& name) {
  const std::string path = testsupport::TempPath(name);
  // An existing folder stays as it is with its entries, so every test passes a name of its own; a
  // shared one could break the checks for emptiness.
  mkdir(path.c_str(), 0700);
  return path;
}

// Asks the plug-in itself for its usage and gives the request one default value per option, so
// that a test can set values[i] directly. The image stays unset and is held by pointer, so the
// caller's image must outlive the run. The check is an EXPECT because an ASSERT cannot be used in
// a function that returns a value.
PluginRunRequest RequestFor(const std::string& plugin, const std::string& tempParent) {
  PluginRunRequest request;
  request.programPath = TestPluginPath(plugin);
  const PluginUsageQuery query = QueryPluginUsage(request.programPath);
  EXPECT_EQ(int(query.outcome), int(PluginRunOutcome::Finished));
  request.usage = ParsePluginUsage(query.text);
  request.values.resize(request.usage.options.size());
  request.tempParent = tempParent;
  return request;
}

// Red depends only on x, green only on y, and blue is constant, so swapped axes or channels show
// up in a comparison. Pixel (4, 2) is (0.4, 0.1, 0.25).
FloatImage Gradient(int width, int height) {
  FloatImage image;
  image.SetSize(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.rows[y][x] = FloatPixel(0.1f * x, 0.05f * y, 0.25f);
  return image;
}

TEST(PluginRun, QueryGivesTheUsageText) {
  const PluginUsageQuery query = QueryPluginUsage(TestPluginPath("InvertPlugin"));
  ASSERT_EQ(int(query.outcome), int(PluginRunOutcome::Finished));
  PluginMessage message;
  // False means there is nothing to tell the user: the query finished and its exit was a success.
  // The hand-made query in ErrorCodesAndSignalsAreFailures shows that finishing alone is not
  // enough.
  EXPECT_FALSE(PluginQueryMessage(query, &message));
  const PluginUsage usage = ParsePluginUsage(query.text);
  EXPECT_TRUE(usage.takesInput);
  EXPECT_TRUE(usage.producesOutput);
  ASSERT_EQ(usage.options.size(), 1u);
  EXPECT_EQ(usage.options[0].name, "-m");
}

TEST(PluginRun, QueryOfAMissingOrHangingPlugin) {
  const std::string missing = TestPluginPath("NoSuchPlugin");
  const PluginUsageQuery notStarted = QueryPluginUsage(missing);
  EXPECT_EQ(int(notStarted.outcome), int(PluginRunOutcome::NotStarted));
  EXPECT_EQ(notStarted.text, "");
  PluginMessage message;
  ASSERT_TRUE(PluginQueryMessage(notStarted, &message));
  EXPECT_EQ(message.text, "Unable to start " + missing + " --help\n");

  // The second argument keeps the wait short, as this plug-in does not end by itself and the query
  // can only run into its limit.
  const PluginUsageQuery hanging = QueryPluginUsage(TestPluginPath("HangPlugin"), 20);
  EXPECT_EQ(int(hanging.outcome), int(PluginRunOutcome::TimedOut));
  EXPECT_EQ(hanging.text, "");
  ASSERT_TRUE(PluginQueryMessage(hanging, &message));
  EXPECT_EQ(message.text, "错误，参数查询时插件不退出");
  EXPECT_EQ(message.caption, "");
}

// The inverting plug-in, run the way the dialog runs it, on a real image.
TEST(PluginRun, InvertingPluginGivesInvertedPixels) {
  const std::string temp = FreshFolder("invert");
  PluginRunRequest request = RequestFor("InvertPlugin", temp);
  const FloatImage image = Gradient(5, 3);
  request.image = &image;
  request.values[0].text = "2";  // -m2: 2 - value
  const PluginRunResult result = RunPlugin(request);
  ASSERT_EQ(int(result.outcome), int(PluginRunOutcome::Finished));
  EXPECT_TRUE(result.exit.Succeeded());
  const PluginMessage message = PluginRunMessage(result);
  EXPECT_EQ(message.caption, "Success");
  EXPECT_EQ(message.text, "inverted\n");
  // Without a result of exactly this size the loop below would index rows that are not there, so
  // these checks stop the test.
  ASSERT_TRUE(result.hasResult);
  ASSERT_EQ(result.result.width, 5);
  ASSERT_EQ(result.result.height, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) {
      // With -m2 the red of pixel (4, 2) goes from 0.4 to 2 - 0.4 = 1.6.
      EXPECT_FLOAT_EQ(result.result.rows[y][x].r, 2.0f - image.rows[y][x].r);
      EXPECT_FLOAT_EQ(result.result.rows[y][x].g, 2.0f - image.rows[y][x].g);
      EXPECT_FLOAT_EQ(result.result.rows[y][x].b, 2.0f - image.rows[y][x].b);
    }
  // The result was compared above from memory; it does not need the files of the run any more.
  EXPECT_TRUE(testsupport::FolderEntries(temp).empty()) << "the run's folder must go";
}

// The image files live in a private folder that the plug-in reaches by full path.
TEST(PluginRun, TemporaryFilesArePrivateAndPassedByFullPath) {
  const std::string temp = FreshFolder("private");
  PluginRunRequest request = RequestFor("EchoPlugin", temp);
  // Replaces the usage that the plug-in reported. The parsed usage alone decides which files are
  // made and passed, so the echo plug-in can be given files and an image option. The values must
  // then be set again to match the one option.
  request.usage = ParsePluginUsage("T\nUSAGE: p [input.pfm] [output.pfm]\nOPTIONS:\n-img[p] I\n\n");
  request.values.assign(1, PluginRowValue());
  const FloatImage image = Gradient(2, 2);
  request.image = &image;
  request.values[0].selectedIndex = 1;
  request.values[0].image = &image;
  std::string folder;
  mode_t mode = 0;
  std::vector<std::string> written;
  // The folder exists only during the run, so its path and mode have to be taken here. The
  // captured locals must stay alive until RunPlugin returns. Passing on the result of WritePFM
  // lets the run continue as with the normal writer.
  request.writeImage = [&](const FloatImage& i, const char* path) {
    struct stat st;
    folder = std::string(path).substr(0, std::string(path).rfind('/'));
    // The mask drops the file type but keeps the set-id and sticky bits, so any of those would
    // fail the comparison with 0700 as well.
    if (stat(folder.c_str(), &st) == 0) mode = st.st_mode & 07777;
    written.push_back(path);
    return i.WritePFM(path);
  };
  const PluginRunResult result = RunPlugin(request);
  ASSERT_EQ(int(result.outcome), int(PluginRunOutcome::Finished));
  EXPECT_EQ(mode, 0700u);
  // A search from position 0 backwards can match only at the start, so 0 means that the path
  // begins with the prefix.
  EXPECT_EQ(folder.rfind(temp + "/lumivex-plugin-", 0), 0u) << folder;
  ASSERT_EQ(written.size(), 2u);
  // The image of the option is written first under a number, the main input after it.
  EXPECT_EQ(written[0], folder + "/LumivexTempOutFile000.pfm");
  EXPECT_EQ(written[1], folder + "/LumivexTempOutFile.pfm");
  // The echo plug-in prints its argument count and then each argument in brackets: input, output,
  // then the options. The file names take the editor's side: an "Out" file goes to the plug-in,
  // the "In" file is where its result is expected.
  EXPECT_EQ(result.errorText, "3\n[" + folder + "/LumivexTempOutFile.pfm]\n[" + folder +
                                  "/LumivexTempInFile.pfm]\n[-img" + folder + "/LumivexTempOutFile000.pfm]\n");
  // Declared but never written: an empty result, not a failure.
  EXPECT_TRUE(result.hasResult);
  EXPECT_TRUE(result.result.IsEmpty());
  EXPECT_TRUE(testsupport::FolderEntries(temp).empty());
}

// The value holds quotes, blanks and semicolons. A command line put through a shell would split it
// or run parts of it; the count of 2 and the unchanged text show that it arrives whole, joined to
// its option name.
TEST(PluginRun, HostileValueArrivesAsOneArgumentByteForByte) {
  PluginRunRequest request = RequestFor("EchoPlugin", FreshFolder("hostile"));
  ASSERT_EQ(request.usage.options.size(), 2u);
  const std::string hostile = "\"; rm -rf x; \"";
  request.values[0].text = hostile;
  request.values[1].checked = true;
  const PluginRunResult result = RunPlugin(request);
  ASSERT_EQ(int(result.outcome), int(PluginRunOutcome::Finished));
  EXPECT_EQ(result.errorText, "2\n[-s" + hostile + "]\n[-v]\n");
  EXPECT_FALSE(result.hasResult) << "no output was declared";
  EXPECT_EQ(PluginRunMessage(result).caption, "Success");
}

TEST(PluginRun, ErrorCodesAndSignalsAreFailures) {
  PluginRunRequest request = RequestFor("EchoPlugin", FreshFolder("codes"));
  // Two options in this order, so values[0] belongs to -exit and values[1] to -abort.
  request.usage = ParsePluginUsage("T\nUSAGE: p\nOPTIONS:\n-exit[int] Code\n-abort Crash\n\n");
  request.values.assign(2, PluginRowValue());
  request.values[0].text = "4";
  const PluginMessage code = PluginRunMessage(RunPlugin(request));
  EXPECT_EQ(code.caption, "Plugin returned error code 4");
  // The count of 1 shows that the unchecked -abort flag is left out of the arguments.
  EXPECT_EQ(code.text, "1\n[-exit4]\n");

  request.values[0].text = "";
  request.values[1].checked = true;
  const PluginRunResult aborted = RunPlugin(request);
  EXPECT_EQ(aborted.exit.signal, SIGABRT);
  // A signal is reported in the way shells do it, as 128 plus its number: 128 + 6 = 134.
  EXPECT_EQ(PluginRunMessage(aborted).caption, "Plugin returned error code 134 (signal 6, SIGABRT)");

  // Built by hand from the crashed run's exit, to show that a finished query with a failed exit
  // does give a message and keeps the text that the plug-in printed.
  PluginUsageQuery query;
  query.outcome = PluginRunOutcome::Finished;
  query.exit = aborted.exit;
  query.text = "boom";
  PluginMessage message;
  ASSERT_TRUE(PluginQueryMessage(query, &message));
  EXPECT_EQ(message.caption, "插件返回错误代码: 134 (signal 6, SIGABRT)");
  EXPECT_EQ(message.text, "boom");
}

TEST(PluginRun, MissingPluginIsReportedAndOpensNothing) {
  const std::string temp = FreshFolder("missing");
  // RequestFor would not do here, since its query already expects the plug-in to start.
  PluginRunRequest request;
  request.programPath = TestPluginPath("NoSuchPlugin");
  request.usage = ParsePluginUsage("T\nUSAGE: p [input.pfm] [output.pfm]\nOPTIONS:\n\n");
  const FloatImage image = Gradient(2, 2);
  request.image = &image;
  request.tempParent = temp;
  const PluginRunResult result = RunPlugin(request);
  EXPECT_EQ(int(result.outcome), int(PluginRunOutcome::NotStarted));
  EXPECT_FALSE(result.hasResult);
  const PluginMessage message = PluginRunMessage(result);
  // Only the beginning is compared because the run folder's name differs from run to run. The
  // slash after the program is the start of the first argument, the full path of the input file.
  EXPECT_EQ(message.text.rfind("Unable to start " + request.programPath + " /", 0), 0u) << message.text;
  EXPECT_TRUE(testsupport::FolderEntries(temp).empty());
}

TEST(PluginRun, FailedTemporaryWriteRunsNothing) {
  const std::string temp = FreshFolder("unwritable");
  PluginRunRequest request;
  request.programPath = TestPluginPath("HangPlugin");  // would time out if it ran
  request.usage = ParsePluginUsage("T\nUSAGE: p [input.pfm]\nOPTIONS:\n\n");
  const FloatImage image = Gradient(2, 2);
  request.image = &image;
  request.tempParent = temp;
  request.waitSleeps = 1;
  // A result of 0 tells RunPlugin that the image was not written, so it must stop before starting
  // the plug-in and still remove the folder it made.
  request.writeImage = [](const FloatImage&, const char*) { return 0; };
  const PluginRunResult result = RunPlugin(request);
  EXPECT_EQ(int(result.outcome), int(PluginRunOutcome::SaveFailed));
  const PluginMessage message = PluginRunMessage(result);
  // The text names the file alone, without its folder.
  EXPECT_EQ(message.text, "LumivexTempOutFile.pfm");
  EXPECT_EQ(message.caption, "Error saving temporary file");
  EXPECT_TRUE(testsupport::FolderEntries(temp).empty());
}

// A plug-in that never ends, with a child of its own holding its pipes: both are
// gone after the wait, and so is the run's folder with the image written for it.
TEST(PluginRun, HangingPluginIsStoppedAndLeavesNothingBehind) {
  // Orphans of the plug-in come to this process, so it can tell a dead one
  // (reaped here) from one still running.
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  const std::string temp = FreshFolder("hang");
  const std::string pidFile = testsupport::TempPath("hang.pid");
  PluginRunRequest request;
  request.programPath = TestPluginPath("HangPlugin");
  request.usage = ParsePluginUsage("T\nUSAGE: p [input.pfm] [output.pfm]\nOPTIONS:\n-pid[s] Pid file\n\n");
  request.values.assign(1, PluginRowValue());
  request.values[0].text = pidFile;
  const FloatImage image = Gradient(3, 3);
  request.image = &image;
  request.tempParent = temp;
  // At the rate of 6000 sleeps a minute this is about 0.3 seconds, which leaves a wide margin
  // under the 3 seconds allowed below.
  request.waitSleeps = 30;

  const auto before = std::chrono::steady_clock::now();
  const PluginRunResult result = RunPlugin(request);
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(3));
  EXPECT_EQ(int(result.outcome), int(PluginRunOutcome::TimedOut));
  EXPECT_FALSE(result.hasResult);
  const PluginMessage message = PluginRunMessage(result);
  EXPECT_EQ(message.text, "错误，参数查询时插件不退出");
  EXPECT_TRUE(testsupport::FolderEntries(temp).empty());

  int pid = 0;
  std::ifstream(pidFile) >> pid;
  // The number stays 0 if the file is missing or empty. It must not reach the calls below, because
  // kill with 0 addresses the caller's own process group and the loop would then watch the test
  // itself.
  ASSERT_GT(pid, 0);
  bool groupGone = false;
  for (int i = 0; i < 200 && !groupGone; ++i) {
    // A zombie still counts as a member of its group, so everything that has ended is reaped
    // before each look. The call gives 0 while children are still running and -1 when there are
    // none, and both end the inner loop.
    while (waitpid(-1, nullptr, WNOHANG) > 0) {
    }
    // A negative number addresses the whole group led by the plug-in, and signal 0 only asks
    // whether it exists. ESRCH is required because kill can also fail for a process that is alive,
    // for lack of permission. The loop allows 200 looks, about 2 seconds.
    groupGone = kill(-pid, 0) != 0 && errno == ESRCH;
    if (!groupGone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(groupGone) << "a process of the plug-in's group still runs";
  EXPECT_TRUE(kill(pid, 0) != 0 && errno == ESRCH);
}

// Dead once gone, or a zombie that nobody has reaped yet.
bool ProcessDead(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return true;
  // The line has the form "42 (x) Z 1". The name may itself hold blanks and brackets, so the last
  // closing bracket counts: here it is at index 5 and the state at index 7. A line too short to
  // hold a state counts as dead.
  const size_t name = line.rfind(')');
  return name == std::string::npos || name + 2 >= line.size() || line[name + 2] == 'Z' || line[name + 2] == 'X';
}

// An editor killed mid-run: its plug-in ends with it, and the run folder it
// left with the image goes at the next run, while a living editor's stays.
TEST(PluginRun, PluginDiesWithItsEditorAndTheNextRunRemovesTheFolderLeft) {
  const std::string temp = FreshFolder("editor-killed");
  const std::string pidFile = testsupport::TempPath("editor-killed.pid");
  // The editor has to be a process of its own, because killing it must not end the test.
  ChildProcessRunner editor;
  ASSERT_TRUE(editor.Start({TestPluginPath("PluginHost"), TestPluginPath("HangPlugin"), temp, pidFile}));
  int pid = 0;
  // Up to 5 seconds for the number to appear. Once it does, the plug-in is running, so the folder
  // and the image it was given exist and can be listed.
  for (int i = 0; i < 500 && pid <= 0; ++i) {
    std::ifstream(pidFile) >> pid;
    if (pid <= 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_GT(pid, 0);
  const std::vector<std::string> left = testsupport::FolderEntries(temp);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].rfind(std::string(kPluginFolderPrefix) + "-", 0), 0u) << left[0];
  // This has to come before the kill: the folder may only be kept because its editor is alive.
  EXPECT_EQ(PrivateFolder::RemoveStale(kPluginFolderPrefix, temp), 0) << "the editor still uses it";

  // SIGKILL cannot be caught, so the editor gets no chance to stop its plug-in or remove the
  // folder.
  ASSERT_EQ(kill(editor.ProcessId(), SIGKILL), 0);
  bool dead = false;
  // The assignment inside the condition keeps the last answer for the check after the loop, which
  // gives up after about 3 seconds.
  for (int i = 0; i < 300 && !(dead = ProcessDead(pid)); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(dead) << "the plug-in outlived its editor";
  editor.Stop();
  EXPECT_EQ(editor.Exit().signal, SIGKILL);
  // The plug-in's own child is not ended with the editor.
  killpg(pid, SIGKILL);
  // Neither death removed the folder, so its absence at the end is the work of the next run.
  EXPECT_TRUE(testsupport::FileExists(temp + "/" + left[0] + "/LumivexTempOutFile.pfm"));

  PluginRunRequest next = RequestFor("EchoPlugin", temp);
  EXPECT_EQ(int(RunPlugin(next).outcome), int(PluginRunOutcome::Finished));
  EXPECT_TRUE(testsupport::FolderEntries(temp).empty());
}

// Whatever the plug-in leaves as its result is read as untrusted input.
TEST(PluginRun, BrokenOrOddResultGivesAnEmptyImage) {
  const std::string temp = FreshFolder("odd");
  // The echo plug-in writes nothing, so the result is what this writer leaves.
  for (const char* what : {"broken", "link", "fifo"}) {
    SCOPED_TRACE(what);
    PluginRunRequest request = RequestFor("EchoPlugin", temp);
    request.usage = ParsePluginUsage("T\nUSAGE: p [input.pfm] [output.pfm]\nOPTIONS:\n\n");
    request.values.clear();
    const FloatImage image = Gradient(2, 2);
    request.image = &image;
    // A valid 2 by 2 image as the link's target: if the link were followed, the result would not
    // be empty.
    const std::string target = testsupport::TempPath("good.pfm");
    ASSERT_TRUE(image.WritePFM(target.c_str()));
    // Puts an odd file in the place of the plug-in's result before the plug-in starts, then writes
    // the real input so that the run goes on.
    request.writeImage = [&](const FloatImage& i, const char* path) {
      const std::string result = std::string(path).substr(0, std::string(path).rfind('/')) + "/LumivexTempInFile.pfm";
      // The broken file announces 100000 by 100000 pixels and holds none; at 12 bytes a pixel,
      // memory taken on the header's word would be 120 GB. An ordinary open of the fifo for
      // reading would block, as nobody writes to it.
      if (std::string(what) == "broken")
        testsupport::WriteFileText(result, "PF\n100000 100000\n-1\n");
      else if (std::string(what) == "link")
        EXPECT_EQ(symlink(target.c_str(), result.c_str()), 0);
      else
        EXPECT_EQ(mkfifo(result.c_str(), 0600), 0);
      return i.WritePFM(path);
    };
    const PluginRunResult result = RunPlugin(request);
    ASSERT_EQ(int(result.outcome), int(PluginRunOutcome::Finished));
    // The usage declares an output, so a result is reported in all three cases, though no image
    // could be taken from it.
    EXPECT_TRUE(result.hasResult);
    EXPECT_TRUE(result.result.IsEmpty());
    EXPECT_EQ(result.result.width, 0);
  }
  EXPECT_TRUE(testsupport::FolderEntries(temp).empty());
  EXPECT_TRUE(testsupport::FileExists(testsupport::TempPath("good.pfm"))) << "a link is removed, not followed";
}

}  // namespace
