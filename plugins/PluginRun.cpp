#include "plugins/PluginRun.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <thread>

#include "image/PrivateFolder.h"

const char kPluginResultTitle[] = "PluginResult";
const char kPluginFolderPrefix[] = "lumivex-plugin";

namespace {

const char kNoEndMessage[] = "错误，参数查询时插件不退出";

// Runs the plug-in to its end, or stops it after sleeps polls of 10 ms. Its
// standard output is discarded; what a finished run printed on standard error
// goes to errorText.
PluginRunOutcome RunToEnd(const std::vector<std::string>& arguments, int sleeps, ChildExit* exit,
                          std::string* errorText, std::string* startFailure) {
  CapturingProcessRunner runner(0, kPluginTextCapacity);
  if (!runner.Start(arguments)) {
    *startFailure = runner.StartFailure();
    return PluginRunOutcome::NotStarted;
  }
  bool ended = true;
  for (int slept = 0; runner.IsRunning();) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (++slept >= sleeps) {
      ended = false;
      break;
    }
  }
  // Stop before reading anything: it ends what the plug-in left running and
  // returns only once the readers delivered all the plug-in wrote.
  runner.Stop();
  if (!ended) return PluginRunOutcome::TimedOut;
  *exit = runner.Exit();
  *errorText = runner.StderrText();
  return PluginRunOutcome::Finished;
}

// "%d" of the exit code, naming the signal when one ended the plug-in: a crash
// must not read like an ordinary error code, let alone like success.
std::string ExitCodeText(const ChildExit& exit) {
  char text[96];
  if (exit.signal != 0) {
    const char* name = sigabbrev_np(exit.signal);
    std::snprintf(text, sizeof text, "%d (signal %d, SIG%s)", exit.code, exit.signal, name ? name : "?");
  } else {
    std::snprintf(text, sizeof text, "%d", exit.code);
  }
  return text;
}

// The result is whatever the plug-in left: only a regular file is read (a FIFO
// would block, a link could point anywhere), and the reader checks the rest.
void ReadResult(const std::string& path, FloatImage* image) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  if (!image->ReadPFM(path.c_str())) image->Free();
}

}  // namespace

PluginUsageQuery QueryPluginUsage(const std::string& programPath, int waitSleeps) {
  PluginUsageQuery query;
  query.outcome = RunToEnd({programPath, "--help"}, waitSleeps, &query.exit, &query.text, &query.startFailure);
  return query;
}

bool PluginQueryMessage(const PluginUsageQuery& query, PluginMessage* message) {
  switch (query.outcome) {
    case PluginRunOutcome::TimedOut:
      *message = {kNoEndMessage, ""};
      return true;
    case PluginRunOutcome::NotStarted:
      *message = {query.startFailure, ""};
      return true;
    case PluginRunOutcome::Finished:
      if (query.exit.Succeeded()) return false;
      *message = {query.text, "插件返回错误代码: " + ExitCodeText(query.exit)};
      return true;
    case PluginRunOutcome::SaveFailed:
      break;
  }
  return false;
}

PluginRunResult RunPlugin(const PluginRunRequest& request) {
  PluginRunResult result;
  const PluginImageWriter write =
      request.writeImage ? request.writeImage : [](const FloatImage& image, const char* path) {
        return image.WritePFM(path);
      };
  auto saveFailed = [&result](const std::string& name) {
    result.outcome = PluginRunOutcome::SaveFailed;
    result.failedFile = name;
    return result;
  };
  // Runs of editors that died left their folders, with the images, behind.
  PrivateFolder::RemoveStale(kPluginFolderPrefix, request.tempParent);
  PrivateFolder folder(kPluginFolderPrefix, request.tempParent);
  if (!folder.Ok()) return saveFailed(kPluginInputFileName);

  const PluginCommand command = BuildPluginCommand(request.usage, request.values, request.area, folder.Path());
  const FloatImage noImage;
  for (size_t i = 0; i < command.imageFiles.size(); ++i) {
    const PluginImageFile& file = command.imageFiles[i];
    if (!write(file.image ? *file.image : noImage, file.path.c_str())) return saveFailed(PluginImageFileName(int(i)));
  }
  // An image without pixels is not written; the plug-in then finds no input file.
  if (request.usage.takesInput && request.image && !request.image->IsEmpty() &&
      !write(*request.image, folder.File(kPluginInputFileName).c_str()))
    return saveFailed(kPluginInputFileName);

  std::vector<std::string> arguments{request.programPath};
  arguments.insert(arguments.end(), command.arguments.begin(), command.arguments.end());
  result.outcome = RunToEnd(arguments, request.waitSleeps, &result.exit, &result.errorText, &result.startFailure);
  if (result.outcome != PluginRunOutcome::Finished) return result;
  if (request.usage.producesOutput) {
    result.hasResult = true;
    ReadResult(folder.File(kPluginOutputFileName), &result.result);
  }
  return result;
}

PluginMessage PluginRunMessage(const PluginRunResult& result) {
  switch (result.outcome) {
    case PluginRunOutcome::SaveFailed:
      return {result.failedFile, "Error saving temporary file"};
    case PluginRunOutcome::NotStarted:
      return {result.startFailure, ""};
    case PluginRunOutcome::TimedOut:
      return {kNoEndMessage, ""};
    case PluginRunOutcome::Finished:
      break;
  }
  if (result.exit.Succeeded()) return {result.errorText, "Success"};
  return {result.errorText, "Plugin returned error code " + ExitCodeText(result.exit)};
}
