// The mechanical rules of ARCHITECTURE.md, checked on the source tree: which
// layer may include which, Qt only in platform/ (and in the GUI tests and the
// editor's benchmarks, which drive Qt widgets themselves), ids by name in the
// app's command tables and control calls, and every header included by its
// path from the project root. The checker is tried on small planted trees
// first, one violation of each kind, then run on the real one.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/common/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// The folders holding the program's code and its tests.
const char* const kCodeFolders[] = {"image", "ops", "hdr", "points", "plugins", "platform",
                                    "app",   "tools", "bench", "tests"};

// The layer a path (of a file, or of an include) lies in.
std::string LayerOf(const std::string& path) {
  if (path.rfind("app/viewmodel/", 0) == 0) return "app/viewmodel";
  const size_t slash = path.find('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// What each layer may include, as ARCHITECTURE.md's table says. app/ takes
// every library layer; bench/ and tests/ take everything but each other and tools/.
const std::map<std::string, std::set<std::string>>& AllowedLayers() {
  static const std::map<std::string, std::set<std::string>> allowed = {
      {"image", {"image"}},
      {"ops", {"image", "ops"}},
      {"hdr", {"image", "hdr"}},
      {"plugins", {"image", "plugins"}},
      {"points", {"image", "ops", "points"}},
      {"platform", {"image", "platform"}},
      {"app/viewmodel", {"image", "app/viewmodel"}},
      {"app", {"image", "ops", "hdr", "points", "plugins", "platform", "app", "app/viewmodel"}},
      {"tools", {"image", "ops", "hdr", "points", "plugins"}},
      {"bench", {"image", "ops", "hdr", "points", "plugins", "platform", "app", "app/viewmodel", "bench"}},
      {"tests", {"image", "ops", "hdr", "points", "plugins", "platform", "app", "app/viewmodel", "tests"}},
  };
  return allowed;
}

// The single headers the view model takes from above it: plain constants.
const std::set<std::string> kViewModelExtras = {"app/Resource.h", "platform/KeyInput.h", "platform/Types.h"};

// Where Qt headers may be included.
bool MayIncludeQt(const std::string& path) {
  return path.rfind("platform/", 0) == 0 || path.rfind("tests/app/", 0) == 0 || path.rfind("bench/app/", 0) == 0;
}

// The text with comments removed and, unless keepStrings, string and
// character literals emptied; newlines kept so that line numbers hold.
std::string CodeOnly(const std::string& text, bool keepStrings = false) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      while (i < text.size() && text[i] != '\n') ++i;
      if (i < text.size()) out += '\n';
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      for (i += 2; i + 1 < text.size() && !(text[i] == '*' && text[i + 1] == '/'); ++i)
        if (text[i] == '\n') out += '\n';
      ++i;
    } else if (c == '"' || c == '\'') {
      const size_t start = i;
      for (++i; i < text.size() && text[i] != c && text[i] != '\n'; ++i)
        if (text[i] == '\\') ++i;
      out += keepStrings ? text.substr(start, i - start + 1) : std::string{c, c};
    } else {
      out += c;
    }
  }
  return out;
}

int LineAt(const std::string& text, size_t offset) {
  return 1 + int(std::count(text.begin(), text.begin() + std::min(offset, text.size()), '\n'));
}

// The arguments of the call whose opening parenthesis is at open, split at
// its top-level commas; empty when the parenthesis never closes.
std::vector<std::string> CallArguments(const std::string& code, size_t open) {
  std::vector<std::string> args(1);
  int depth = 0;
  for (size_t i = open; i < code.size(); ++i) {
    const char c = code[i];
    if (c == '(' || c == '[' || c == '{') {
      if (depth++ > 0) args.back() += c;
    } else if (c == ')' || c == ']' || c == '}') {
      if (--depth == 0) return args;
      args.back() += c;
    } else if (c == ',' && depth == 1) {
      args.emplace_back();
    } else {
      args.back() += c;
    }
  }
  return {};
}

bool HoldsNumberLiteral(const std::string& arg) {
  static const std::regex number(R"((^|[^\w.])(0[xX][0-9a-fA-F]+|[0-9]+)([^\w.]|$))");
  return std::regex_search(arg, number);
}

// Which arguments of each id-taking call are ids: all but the handler of the
// command table entries, the second of DDX_*, the first of the rest.
struct IdCall {
  std::regex name;
  enum { AllButLast, Second, First } which;
};

const std::vector<IdCall>& IdCalls() {
  static const std::vector<IdCall> calls = {
      {std::regex(R"(\b(ON_COMMAND\w*|ON_CONTROL\w*|ON_NOTIFY\w*)\s*\()"), IdCall::AllButLast},
      {std::regex(R"(\bDDX_\w+\s*\()"), IdCall::Second},
      {std::regex(R"(\b(GetDlgItem\w*|AfxRunCommand)\s*\()"), IdCall::First},
      // A dialog's template id: its base's constructor argument.
      {std::regex(R"(\bCDialog\s*\()"), IdCall::First},
  };
  return calls;
}

void CheckIds(const std::string& path, const std::string& code, std::vector<std::string>* out) {
  for (const IdCall& call : IdCalls()) {
    for (auto it = std::sregex_iterator(code.begin(), code.end(), call.name); it != std::sregex_iterator(); ++it) {
      const size_t open = size_t(it->position() + it->length() - 1);
      const std::vector<std::string> args = CallArguments(code, open);
      std::vector<std::string> ids;
      if (call.which == IdCall::AllButLast && args.size() > 1) ids.assign(args.begin(), args.end() - 1);
      if (call.which == IdCall::Second && args.size() > 1) ids.push_back(args[1]);
      if (call.which == IdCall::First && !args.empty()) ids.push_back(args[0]);
      for (const std::string& id : ids)
        if (HoldsNumberLiteral(id))
          out->push_back(path + ":" + std::to_string(LineAt(code, open)) + ": id by number in " +
                         it->str().substr(0, it->str().find_first_of(" (")) + ": " + id);
    }
  }
  static const std::regex iddNumber(R"(\bIDD\s*=\s*[0-9])");
  for (auto it = std::sregex_iterator(code.begin(), code.end(), iddNumber); it != std::sregex_iterator(); ++it)
    out->push_back(path + ":" + std::to_string(LineAt(code, size_t(it->position()))) +
                   ": id by number in the dialog's template id");
}

void CheckIncludes(const fs::path& root, const std::string& path, const std::string& code,
                   std::vector<std::string>* out) {
  static const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]*)[>"])");
  const std::string layer = LayerOf(path);
  std::istringstream lines(code);
  int n = 0;
  for (std::string line; std::getline(lines, line);) {
    ++n;
    std::smatch m;
    if (!std::regex_search(line, m, include)) continue;
    const std::string where = path + ":" + std::to_string(n) + ": ";
    const std::string target = m[2];
    if (m[1] == "<") {
      if (target.rfind("Q", 0) == 0 && !MayIncludeQt(path)) out->push_back(where + "Qt header outside platform/: " + target);
      else if (fs::exists(root / target) && LayerOf(target) != "") out->push_back(where + "project header in <>: " + target);
      continue;
    }
    const std::string to = LayerOf(target);
    if (to.empty() || !AllowedLayers().count(to) || !fs::is_regular_file(root / target)) {
      out->push_back(where + "not included by its path from the project root: " + target);
      continue;
    }
    const auto allowed = AllowedLayers().find(layer);
    if (allowed == AllowedLayers().end()) continue;
    if (allowed->second.count(to)) continue;
    if (layer == "app/viewmodel" && kViewModelExtras.count(target)) continue;
    out->push_back(where + "layer " + layer + " includes " + target);
  }
}

// Every violation under root, one line each.
std::vector<std::string> SourceRuleViolations(const fs::path& root) {
  std::vector<std::string> out;
  for (const char* folder : kCodeFolders) {
    if (!fs::is_directory(root / folder)) continue;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(root / folder)) {
      const std::string ext = e.path().extension().string();
      if (!e.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
      const std::string path = fs::relative(e.path(), root).generic_string();
      std::ifstream in(e.path(), std::ios::binary);
      const std::string text(std::istreambuf_iterator<char>(in), {});
      CheckIncludes(root, path, CodeOnly(text, true), &out);
      if (path.rfind("app/", 0) == 0) CheckIds(path, CodeOnly(text), &out);
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

// A small tree of files under a fresh folder.
fs::path PlantTree(const std::string& name, const std::map<std::string, std::string>& files) {
  const fs::path root = fs::path(testsupport::TempDir()) / name;
  fs::remove_all(root);
  for (const auto& [path, text] : files) {
    fs::create_directories((root / path).parent_path());
    std::ofstream(root / path) << text;
  }
  return root;
}

// A tree that keeps every rule, with the forms the rules allow and the
// look-alikes they must not mistake for violations.
std::map<std::string, std::string> CleanTree() {
  return {
      {"image/FloatImage.h", "#pragma once\n#include <vector>\n"},
      {"ops/Geometry.h", "#include \"image/FloatImage.h\"\n"},
      {"points/Points.h", "#include \"ops/Geometry.h\"\n#include \"image/FloatImage.h\"\n"},
      {"platform/Types.h", "#pragma once\n"},
      {"platform/KeyInput.h", "#pragma once\n"},
      {"platform/Widget.cpp", "#include <QWidget>\n#include \"platform/Types.h\"\n"},
      {"app/Resource.h", "#define IDD_X 130\n#define IDC_X_EDIT 1002\n"},
      {"app/viewmodel/Keys.cpp",
       "#include \"app/Resource.h\"\n#include \"platform/KeyInput.h\"\n#include \"platform/Types.h\"\n"},
      {"app/XDlg.cpp",
       "#include \"app/Resource.h\"\n#include \"platform/Types.h\"\n#include \"points/Points.h\"\n"
       "// ON_COMMAND(1002, OnX) in a comment, and in a string:\n"
       "const char* s = \"GetDlgItem(1002)\";\n"
       "ON_COMMAND(IDC_X_EDIT, OnEdit)\nON_CONTROL(EN_CHANGE, IDC_X_EDIT, OnChanged)\n"
       "ON_COMMAND_RANGE(IDC_X_EDIT, IDC_X_LAST, OnRange)\n"
       "class CXDlg : public CDialog { enum { IDD = IDD_X }; };\n"
       "CXDlg::CXDlg() : CDialog(IDD, nullptr) {}\n"
       "void f(CDataExchange* dx) { DDX_Control(dx, IDC_X_EDIT, m_edit); GetDlgItem(IDC_X_EDIT)->SetPos(5); "
       "AfxRunCommand(ID_FILE_OPEN); m_list.SetItemData(3, 4); }\n"},
      // The GUI tests and the editor's benchmarks drive Qt widgets themselves.
      {"tests/app/View_test.cpp", "#include <QApplication>\n#include \"app/Resource.h\"\n"},
      {"bench/app/Bench.cpp", "#include <QImage>\n"},
  };
}

TEST(SourceRules, ACleanTreeHasNoViolation) {
  EXPECT_EQ(SourceRuleViolations(PlantTree("clean", CleanTree())), std::vector<std::string>());
}

// One planted file per rule: the tree fails with exactly that file's line.
TEST(SourceRules, EachPlantedViolationIsFoundWhereItIs) {
  struct Case {
    const char* path;
    const char* text;
    const char* found;  // the start of the one message
  } cases[] = {
      {"image/Upward.cpp", "#include \"ops/Geometry.h\"\n", "image/Upward.cpp:1: layer image includes ops/Geometry.h"},
      {"ops/Sideways.cpp", "\n#include \"points/Points.h\"\n", "ops/Sideways.cpp:2: layer ops includes points/Points.h"},
      {"platform/Program.cpp", "#include \"app/Resource.h\"\n", "platform/Program.cpp:1: layer platform includes"},
      {"app/viewmodel/Window.cpp", "#include \"platform/Widget.cpp\"\n", "app/viewmodel/Window.cpp:1: layer app/viewmodel"},
      {"hdr/Merge.cpp", "#include <QImage>\n", "hdr/Merge.cpp:1: Qt header outside platform/: QImage"},
      {"app/Frame.cpp", "#include <QMainWindow>\n", "app/Frame.cpp:1: Qt header outside platform/"},
      {"tests/image/Read_test.cpp", "#include <QFile>\n", "tests/image/Read_test.cpp:1: Qt header outside"},
      {"ops/Relative.cpp", "#include \"Geometry.h\"\n", "ops/Relative.cpp:1: not included by its path from the project root"},
      {"ops/Up.cpp", "#include \"../image/FloatImage.h\"\n", "ops/Up.cpp:1: not included by its path"},
      {"ops/Angled.cpp", "#include <image/FloatImage.h>\n", "ops/Angled.cpp:1: project header in <>"},
      {"app/A.cpp", "ON_COMMAND(32771, OnA)\n", "app/A.cpp:1: id by number in ON_COMMAND: 32771"},
      {"app/B.cpp", "ON_COMMAND_RANGE(IDC_X_EDIT, 1010, OnB)\n", "app/B.cpp:1: id by number in ON_COMMAND_RANGE"},
      {"app/C.cpp", "ON_CONTROL(EN_CHANGE, 1002, OnC)\n", "app/C.cpp:1: id by number in ON_CONTROL"},
      {"app/D.cpp", "ON_NOTIFY(LVN_ITEMCHANGED, 0x3E9, OnD)\n", "app/D.cpp:1: id by number in ON_NOTIFY"},
      {"app/E.cpp", "void E() {\n  GetDlgItem(1002)->EnableWindow(FALSE);\n}\n", "app/E.cpp:2: id by number in GetDlgItem"},
      {"app/F.cpp", "void F(CDataExchange* dx) { DDX_Control(dx, 1002, m_f); }\n", "app/F.cpp:1: id by number in DDX_Control"},
      {"app/G.cpp", "void G() { AfxRunCommand(57601); }\n", "app/G.cpp:1: id by number in AfxRunCommand"},
      {"app/H.cpp", "CHDlg::CHDlg() : CDialog(130, nullptr) {}\n", "app/H.cpp:1: id by number in CDialog"},
      {"app/I.h", "class CIDlg : public CDialog {\n  enum { IDD = 136 };\n};\n", "app/I.h:2: id by number in the dialog's template id"},
  };
  for (const Case& c : cases) {
    std::map<std::string, std::string> files = CleanTree();
    files[c.path] = c.text;
    const std::vector<std::string> found = SourceRuleViolations(PlantTree("planted", files));
    ASSERT_EQ(found.size(), 1u) << c.path << ": " << ::testing::PrintToString(found);
    EXPECT_EQ(found[0].rfind(c.found, 0), 0u) << found[0];
  }
}

TEST(SourceRules, TheSourceTreeKeepsEveryRule) {
  EXPECT_EQ(SourceRuleViolations(LUMIVEX_SOURCE_DIR), std::vector<std::string>());
}

}  // namespace
