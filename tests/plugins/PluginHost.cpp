// Stands in for the editor in the plug-in tests: runs one plug-in through
// RunPlugin as the plug-in dialog does, from its main thread, and waits for it
// for up to a minute, so that a test can kill this process mid-run.
//   PluginHost <plug-in> <folder for the private run folder> <option value>
// The plug-in's usage names its input and a "-pid[s]" option that gets the value.
#include <cstdio>

#include "plugins/PluginRun.h"

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  PluginRunRequest request;
  request.programPath = argv[1];
  request.usage = ParsePluginUsage("Host\nUSAGE: p [input.pfm]\nOPTIONS:\n-pid[s] Pid file\n\n");
  request.values.assign(1, PluginRowValue());
  request.values[0].text = argv[3];
  FloatImage image;
  image.SetSize(2, 2);
  request.image = &image;
  request.tempParent = argv[2];
  request.waitSleeps = 6000;
  const PluginRunResult result = RunPlugin(request);
  std::printf("%s\n", PluginRunMessage(result).text.c_str());
  return 0;
}
