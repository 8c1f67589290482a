// Feeds arbitrary text to the plug-in usage parser, as a plug-in's "--help"
// output would, and builds the arguments of every row set to pass something:
// each row may add at most one argument, after at most the two file names.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "plugins/PluginArguments.h"
#include "plugins/PluginUsage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const PluginUsage usage = ParsePluginUsage(text);
  std::vector<PluginRowValue> values(usage.options.size());
  for (size_t i = 0; i < values.size(); ++i) {
    values[i].checked = true;
    values[i].text = "v";
    values[i].selectedIndex = int(i % 3);
    if (usage.options[i].name.size() > kPluginTextCapacity) std::abort();
  }
  PluginViewArea area;
  area.width = 3;
  area.height = 2;
  const PluginCommand command = BuildPluginCommand(usage, values, area, "/tmp/x");
  if (command.arguments.size() > 2 + usage.options.size()) std::abort();
  if (command.imageFiles.size() > usage.options.size()) std::abort();
  return 0;
}
