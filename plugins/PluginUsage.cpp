/*
 * Turns the text a plug-in prints about itself into data for the dialog's rows. ParsePluginUsage
 * trims the text, finds the usage heading and then the options heading after it, and passes the
 * lines below one by one to ParseOptionLine, which splits off name, bracket and description.
 * Unless both headings are found, the result keeps its defaults: no input, no output, no rows.
 * PluginChoiceItems later splits a stored bracket text on its own.
 */
#include "plugins/PluginUsage.h"

#include <algorithm>

namespace {

const char kWhiteSpace[] = " \t\r\n\v\f";

// Position of the first line that begins with prefix, looking only at lines
// after the one holding from; npos when there is none.
size_t FindLineStarting(const std::string& text, size_t from, const char* prefix) {
  // The needle includes the newline before the prefix, so the text's very first line cannot match,
  // and a search starting at one heading cannot find that heading again.
  const std::string needle = std::string("\n") + prefix;
  const size_t at = text.find(needle, from);
  return at == std::string::npos ? at : at + 1;
}

char At(const std::string& s, size_t i) { return i < s.size() ? s[i] : '\0'; }

// rest begins with its '[', so index 1 is the first letter inside. "[int" has 't' at index 3 and
// gives Int, "[inp" has 'p' there and gives InputFile; other words in 'i' are flags. At yields NUL
// past the end, so short texts are no special case.
PluginOptionKind BracketKind(const std::string& rest) {
  switch (At(rest, 1)) {
    case 'f':
      return PluginOptionKind::Float;
    case 'i':
      if (At(rest, 3) == 't') return PluginOptionKind::Int;
      if (At(rest, 3) == 'p') return PluginOptionKind::InputFile;
      return PluginOptionKind::Flag;
    case 'o':
      return PluginOptionKind::OutputFile;
    case 'p':
      return PluginOptionKind::Image;
    case 's':
      return At(rest, 2) == 'e' ? PluginOptionKind::Selection : PluginOptionKind::String;
    default:
      return PluginOptionKind::Flag;
  }
}

PluginOption ParseOptionLine(std::string line) {
  PluginOption option;
  line.erase(0, std::min(line.size(), line.find_first_not_of(kWhiteSpace)));

  const size_t nameEnd = line.find_first_of(" \t[{\n");
  std::string rest = line;
  if (nameEnd != std::string::npos) {
    option.name = line.substr(0, nameEnd);
    rest = line.substr(nameEnd);
  }

  const bool bracket = At(rest, 0) == '[';
  const bool brace = At(rest, 0) == '{';
  // Inside a bracket a space does not end the token, so a default may hold spaces. For "-e[f=1.5]
  // Exposure", tokenEnd is 6, the token is "[f=1.5" and the default "1.5".
  size_t tokenEnd = rest.find_first_of(bracket || brace ? "]}\t\n" : " \t\n");
  if (tokenEnd == std::string::npos) tokenEnd = rest.size();
  const std::string token = tokenEnd >= 1 ? rest.substr(0, tokenEnd) : std::string();
  const size_t equals = token.find('=');
  const std::string defaultValue =
      equals != std::string::npos && equals >= 1 ? token.substr(equals + 1) : std::string();

  if (bracket || brace) {
    option.kind = bracket ? BracketKind(rest) : PluginOptionKind::ChoiceList;
    const size_t close = rest.find(bracket ? ']' : '}');
    option.bracketText = rest.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    rest = tokenEnd < rest.size() ? rest.substr(tokenEnd + 1) : std::string();
  }

  const size_t first = rest.find_first_not_of(kWhiteSpace);
  if (first != std::string::npos)
    option.description = rest.substr(first, rest.find_last_not_of(kWhiteSpace) - first + 1);
  if (PluginOptionHasEdit(option.kind)) option.defaultValue = defaultValue;
  return option;
}

}  // namespace

bool PluginOptionHasEdit(PluginOptionKind kind) {
  return kind == PluginOptionKind::Int || kind == PluginOptionKind::Float || kind == PluginOptionKind::String ||
         kind == PluginOptionKind::InputFile || kind == PluginOptionKind::OutputFile;
}

PluginUsage ParsePluginUsage(const std::string& fullText) {
  PluginUsage usage;
  // The help field shows the text up to its first NUL; the rows come from no
  // more than it shows.
  const std::string text = fullText.substr(0, std::min(kPluginTextCapacity, fullText.find('\0')));
  const size_t usageLine = FindLineStarting(text, 0, "USAGE:");
  if (usageLine == std::string::npos) return usage;
  const size_t optionsLine = FindLineStarting(text, usageLine, "OPTION");
  if (optionsLine == std::string::npos) return usage;
  usage.hasOptionsLine = true;

  // Ends before the newline that precedes the options heading, so the block may span several lines
  // and markers further down do not count.
  const std::string block = text.substr(usageLine, optionsLine - 1 - usageLine);
  usage.takesInput = block.find("[input.pfm]") != std::string::npos;
  usage.producesOutput = block.find("[output.pfm]") != std::string::npos;

  size_t lineStart = text.find('\n', optionsLine);
  while (lineStart != std::string::npos) {
    ++lineStart;
    const size_t lineEnd = text.find('\n', lineStart);
    // An empty line ends the options; a last line without its newline is not read.
    if (lineEnd == std::string::npos || lineEnd == lineStart) break;
    usage.options.push_back(ParseOptionLine(text.substr(lineStart, lineEnd - lineStart)));
    lineStart = lineEnd;
  }
  return usage;
}

std::vector<std::string> PluginChoiceItems(const std::string& bracketText) {
  std::vector<std::string> items;
  size_t pos = 0;
  while (pos < bracketText.size()) {
    size_t end = bracketText.find('|', pos);
    if (end == std::string::npos) end = bracketText.size();
    items.push_back(bracketText.substr(pos, end - pos));
    // "a||b|" gives "a", "" and "b": after the last '|' pos equals the size and the loop stops.
    pos = end + 1;
  }
  return items;
}
