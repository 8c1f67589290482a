#include "plugins/PluginRun.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <thread>

#include "plugins/PluginTempFolder.h"

const char kPluginResultTitle[] = "PluginResult";

namespace {

const char kNoEndMessage[] = "错误，参数查询时插件不退出";

// Polls the runner every 10 ms; false when the last poll found it still running.
bool WaitForEnd(const ChildProcessRunner& runner, int sleeps) {
  int slept = 0;
  while (runner.IsRunning()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (++slept >= sleeps) return false;
  }
  return true;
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
  CapturingProcessRunner runner(0, kPluginTextCapacity);
  if (!runner.Start({programPath, "--help"})) {
    query.outcome = PluginRunOutcome::NotStarted;
    query.startFailure = runner.StartFailure();
    return query;
  }
  const bool ended = WaitForEnd(runner, waitSleeps);
  runner.Stop();
  if (!ended) {
    query.outcome = PluginRunOutcome::TimedOut;
    return query;
  }
  query.outcome = PluginRunOutcome::Finished;
  query.exit = runner.Exit();
  query.text = runner.StderrText();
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
  PluginTempFolder folder(request.tempParent);
  if (!folder.ok()) {
    result.outcome = PluginRunOutcome::SaveFailed;
    result.failedFile = kPluginInputFileName;
    return result;
  }

  const PluginCommand command = BuildPluginCommand(request.usage, request.values, request.area, folder.path());
  const FloatImage noImage;
  for (size_t i = 0; i < command.imageFiles.size(); ++i) {
    const PluginImageFile& file = command.imageFiles[i];
    if (!write(file.image ? *file.image : noImage, file.path.c_str())) {
      result.outcome = PluginRunOutcome::SaveFailed;
      result.failedFile = PluginImageFileName(int(i));
      return result;
    }
  }
  // An image without pixels is not written; the plug-in then finds no input file.
  if (request.usage.takesInput && request.image && !request.image->IsEmpty() &&
      !write(*request.image, folder.File(kPluginInputFileName).c_str())) {
    result.outcome = PluginRunOutcome::SaveFailed;
    result.failedFile = kPluginInputFileName;
    return result;
  }

  CapturingProcessRunner runner(0, kPluginTextCapacity);
  std::vector<std::string> arguments{request.programPath};
  arguments.insert(arguments.end(), command.arguments.begin(), command.arguments.end());
  if (!runner.Start(arguments)) {
    result.outcome = PluginRunOutcome::NotStarted;
    result.startFailure = runner.StartFailure();
    return result;
  }
  const bool ended = WaitForEnd(runner, request.waitSleeps);
  // Stop before reading anything: it ends what the plug-in left running and
  // returns only once the readers delivered all the plug-in wrote.
  runner.Stop();
  if (!ended) {
    result.outcome = PluginRunOutcome::TimedOut;
    return result;
  }
  result.outcome = PluginRunOutcome::Finished;
  result.exit = runner.Exit();
  result.errorText = runner.StderrText();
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
