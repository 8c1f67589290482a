#pragma once
// The usage half of the plug-in protocol: a plug-in run with "--help" prints on
// its standard error a text such as
//
//   Tone map
//   USAGE: tonemap [input.pfm] [output.pfm]
//   OPTIONS:
//   -e[f=1.5] Exposure
//   -mode{fast|slow|best} Speed
//   -v Verbose output
//   (an empty line)
//
// The USAGE block says whether the plug-in reads the current image and writes a
// result; each option line becomes one row of the plug-in dialog.
#include <cstddef>
#include <string>
#include <vector>

// The most text taken from a plug-in's usage query or run.
constexpr size_t kPluginTextCapacity = 16384;

enum class PluginOptionKind {
  Flag = 0,
  Int = 1,
  Float = 2,
  String = 3,
  InputFile = 4,
  OutputFile = 5,
  Image = 6,       // an open document, passed as a PFM file
  ChoiceList = 7,  // the bracket text lists the items, split at '|'
  Selection = 8,   // the view's selection rectangle
};

struct PluginOption {
  PluginOptionKind kind = PluginOptionKind::Flag;
  std::string name;         // "-e"; passed before the value
  std::string description;  // the row's label or check box text
  std::string defaultValue; // the edit field's first text (edit kinds only)
  std::string bracketText;  // between '[' and ']' or '{' and '}'
};

struct PluginUsage {
  bool takesInput = false;      // the USAGE block names "[input.pfm]"
  bool producesOutput = false;  // the USAGE block names "[output.pfm]"
  bool hasOptionsLine = false;  // the OPTIONS line was found: the dialog lays out rows, even none
  std::vector<PluginOption> options;
};

// Parses a usage text (only its first kPluginTextCapacity characters, and none
// from its first NUL on, as the help field shows it): the first line beginning
// "USAGE:" after the first line, the next line beginning "OPTION", then option
// lines up to the first empty line.
PluginUsage ParsePluginUsage(const std::string& text);

// The items of a choice list: the bracket text split at '|', empty pieces
// between two '|' included, a trailing '|' ending the list.
std::vector<std::string> PluginChoiceItems(const std::string& bracketText);

// True for the kinds whose row is an edit field (with a browse button for files).
bool PluginOptionHasEdit(PluginOptionKind kind);
