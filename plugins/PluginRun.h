#pragma once
// Querying a plug-in's usage and running it on an image, without any window:
// the plug-in dialog calls these and shows the messages they describe.
//
// Both block the calling thread while the plug-in runs, polling every 10 ms,
// for at most waitSleeps polls. The plug-in runs in the current folder, so
// paths the user typed mean what they say; the protocol's files live in a
// private folder made for the run and reach the plug-in by their full paths.
#include <functional>
#include <string>
#include <vector>

#include "image/FloatImage.h"
#include "plugins/ChildProcessRunner.h"
#include "plugins/PluginArguments.h"
#include "plugins/PluginUsage.h"

// About one second for the usage query, about ten for a run.
constexpr int kPluginQuerySleeps = 101;
constexpr int kPluginRunSleeps = 1001;

enum class PluginRunOutcome {
  Finished,    // the plug-in ended by itself (exit holds how)
  NotStarted,  // it could not be started (startFailure says so)
  TimedOut,    // it did not end in time and was stopped
  SaveFailed,  // a temporary file could not be written; nothing was run
};

// A box to show: text and caption (an empty caption means the application's title).
struct PluginMessage {
  std::string text;
  std::string caption;
};

struct PluginUsageQuery {
  PluginRunOutcome outcome = PluginRunOutcome::NotStarted;
  ChildExit exit;
  std::string text;          // the standard error of a finished query, at most kPluginTextCapacity
  std::string startFailure;  // "Unable to start <command line>\n"
};

// Runs programPath with the single argument "--help".
PluginUsageQuery QueryPluginUsage(const std::string& programPath, int waitSleeps = kPluginQuerySleeps);

// The box the dialog shows after the query, if any (false: none). The help text
// is query.text in every case, and the rows come from ParsePluginUsage(query.text).
bool PluginQueryMessage(const PluginUsageQuery& query, PluginMessage* message);

// Writes an image as a PFM file; nonzero on success.
using PluginImageWriter = std::function<int(const FloatImage& image, const char* path)>;

struct PluginRunRequest {
  std::string programPath;  // the plug-in, run as it is named (no PATH search)
  PluginUsage usage;
  std::vector<PluginRowValue> values;  // one per option row
  PluginViewArea area;
  const FloatImage* image = nullptr;   // the view's image: the plug-in's input
  int waitSleeps = kPluginRunSleeps;
  std::string tempParent;              // where the private folder is made; "" for $TMPDIR or /tmp
  PluginImageWriter writeImage;        // empty: FloatImage::WritePFM
};

struct PluginRunResult {
  PluginRunOutcome outcome = PluginRunOutcome::NotStarted;
  ChildExit exit;
  std::string errorText;     // the plug-in's standard error, at most kPluginTextCapacity
  std::string startFailure;  // "Unable to start <command line>\n"
  std::string failedFile;    // SaveFailed: the protocol name of the file not written
  bool hasResult = false;    // open a "PluginResult" document with result
  FloatImage result;         // empty when the plug-in wrote no valid PFM
};

PluginRunResult RunPlugin(const PluginRunRequest& request);

// The box the dialog shows after a run (every outcome shows one).
PluginMessage PluginRunMessage(const PluginRunResult& result);

// The title of the document that holds a run's result.
extern const char kPluginResultTitle[];  // "PluginResult"
// Each run's private folder is kPluginFolderPrefix-XXXXXX under tempParent; a
// run first removes the ones left by editors that are gone.
extern const char kPluginFolderPrefix[];  // "lumivex-plugin"
