#pragma once
// The run half of the plug-in protocol: the arguments a plug-in gets after its
// program path. First the input file when the usage names "[input.pfm]", then
// the output file when it names "[output.pfm]", then one argument per option
// row that passes something, in row order: the name for a flag, the name
// immediately followed by the value for the others. Each is one element of the
// argument vector, so a value holding blanks, quotes or backslashes reaches the
// plug-in exactly as typed.
#include <string>
#include <vector>

#include "plugins/PluginUsage.h"

class FloatImage;

// The protocol's file names. The numbered ones (000, 001, ...) hold the
// documents chosen in image rows, one per row and run.
extern const char kPluginInputFileName[];   // "LumivexTempOutFile.pfm": the current image
extern const char kPluginOutputFileName[];  // "LumivexTempInFile.pfm": the plug-in's result
std::string PluginImageFileName(int counter);  // "LumivexTempOutFile%03d.pfm"

// What one row's control holds.
struct PluginRowValue {
  bool checked = false;               // flag and selection rows
  std::string text;                   // edit rows (int, float, string, files)
  int selectedIndex = 0;              // image and choice rows; 0 is the first item
  const FloatImage* image = nullptr;  // image rows: the chosen document's image
};

// The view the plug-in runs on: its selection (inclusive image pixels) and the
// size of the image it shows.
struct PluginViewArea {
  bool hasSelection = false;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  int width = 0, height = 0;
};

struct PluginImageFile {
  std::string path;
  const FloatImage* image;
};

struct PluginCommand {
  std::vector<std::string> arguments;       // after the program path
  std::vector<PluginImageFile> imageFiles;  // to write before the run, in row order
};

// values holds one entry per option of usage (missing ones count as untouched
// rows). Files are named inside folder ("" for bare names).
PluginCommand BuildPluginCommand(const PluginUsage& usage, const std::vector<PluginRowValue>& values,
                                 const PluginViewArea& area, const std::string& folder);

// The text a selection row passes: "x0,y0,x1,y1" of the selection, or of the
// whole image without one.
std::string PluginSelectionText(const PluginViewArea& area);
