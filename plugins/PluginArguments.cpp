/*
 * Builds the argument vector of one run in a single pass over the usage's options, and with it the
 * list of images that have to be on disk first. Nothing is written here: RunPlugin saves the
 * listed images, then puts the program path in front of the arguments. Options and row values are
 * matched by position alone, so both vectors must keep the same order.
 */
#include "plugins/PluginArguments.h"

#include <cstdio>

const char kPluginInputFileName[] = "LumivexTempOutFile.pfm";
const char kPluginOutputFileName[] = "LumivexTempInFile.pfm";

std::string PluginImageFileName(int counter) {
  char name[48];
  // Three digits are a minimum width: 7 gives 007 and 1000 gives 1000, so names stay distinct.
  std::snprintf(name, sizeof name, "LumivexTempOutFile%03d.pfm", counter);
  return name;
}

std::string PluginSelectionText(const PluginViewArea& area) {
  char text[64];
  // Both corners are inclusive: without a selection, a 640 by 480 image gives 0,0,639,479.
  if (area.hasSelection)
    std::snprintf(text, sizeof text, "%d,%d,%d,%d", area.x0, area.y0, area.x1, area.y1);
  else
    std::snprintf(text, sizeof text, "%d,%d,%d,%d", 0, 0, area.width - 1, area.height - 1);
  return text;
}

PluginCommand BuildPluginCommand(const PluginUsage& usage, const std::vector<PluginRowValue>& values,
                                 const PluginViewArea& area, const std::string& folder) {
  auto inFolder = [&](const std::string& name) { return folder.empty() ? name : folder + "/" + name; };
  PluginCommand command;
  std::vector<std::string>& args = command.arguments;
  if (usage.takesInput) args.push_back(inFolder(kPluginInputFileName));
  if (usage.producesOutput) args.push_back(inFolder(kPluginOutputFileName));

  int counter = 0;
  for (size_t row = 0; row < usage.options.size(); ++row) {
    const PluginOption& option = usage.options[row];
    const PluginRowValue value = row < values.size() ? values[row] : PluginRowValue();
    switch (option.kind) {
      case PluginOptionKind::Flag:
        // A flag without a name added only a blank to the command line: nothing.
        if (value.checked && !option.name.empty()) args.push_back(option.name);
        break;
      case PluginOptionKind::Int:
      case PluginOptionKind::Float:
      case PluginOptionKind::String:
      case PluginOptionKind::InputFile:
      case PluginOptionKind::OutputFile:
        if (!value.text.empty()) args.push_back(option.name + value.text);
        break;
      case PluginOptionKind::Image:
        if (value.selectedIndex > 0) {
          // The counter moves only for rows that pass an image, so it equals the entry's index in
          // imageFiles; RunPlugin relies on that to name a file it could not save.
          const std::string path = inFolder(PluginImageFileName(counter++));
          args.push_back(option.name + path);
          command.imageFiles.push_back({path, value.image});
        }
        break;
      case PluginOptionKind::ChoiceList: {
        const std::vector<std::string> items = PluginChoiceItems(option.bracketText);
        // Item 0 passes nothing. The sign is tested before the cast, since a negative index would
        // become a huge size_t.
        if (value.selectedIndex > 0 && size_t(value.selectedIndex) < items.size())
          args.push_back(option.name + items[size_t(value.selectedIndex)]);
        break;
      }
      case PluginOptionKind::Selection:
        if (value.checked) args.push_back(option.name + PluginSelectionText(area));
        break;
    }
  }
  return command;
}
