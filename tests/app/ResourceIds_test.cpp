// Every number in res/ has a name in app/Resource.h (or, for the platform's
// stock ids, platform/Types.h), and names share a value only where the ids
// live in different dialogs. Both headers are read as text, so a number added
// to res/ without a name fails here rather than as a silent literal elsewhere.
#include <dirent.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/Resource.h"
#include "platform/Types.h"

namespace {

const std::string kRoot = LUMIVEX_SOURCE_DIR;

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// name -> value of every `constexpr unsigned|UINT|int NAME = NUMBER;` line.
std::map<std::string, long> NamedIds() {
  std::map<std::string, long> names;
  static const std::regex line(R"(constexpr\s+(?:unsigned|UINT|int)\s+(I[A-Z]*_\w+|AFX_IDS_\w+)\s*=\s*(\d+)\s*;)");
  for (const char* header : {"/app/Resource.h", "/platform/Types.h"}) {
    const std::string text = ReadText(kRoot + header);
    EXPECT_FALSE(text.empty()) << header;
    for (std::sregex_iterator it(text.begin(), text.end(), line), end; it != end; ++it)
      names[(*it)[1]] = std::stol((*it)[2]);
  }
  return names;
}

std::vector<std::string> ResourceFiles(const std::string& prefix) {
  std::vector<std::string> files;
  if (DIR* dir = opendir((kRoot + "/res").c_str())) {
    while (dirent* e = readdir(dir)) {
      const std::string name = e->d_name;
      if (name.rfind(prefix, 0) == 0) files.push_back(kRoot + "/res/" + name);
    }
    closedir(dir);
  }
  return files;
}

// The lines of a resource file without comments, split into words.
std::vector<std::vector<std::string>> Lines(const std::string& path) {
  std::vector<std::vector<std::string>> lines;
  std::istringstream in(ReadText(path));
  std::string text;
  while (std::getline(in, text)) {
    std::istringstream words(text);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (!w.empty() && w[0][0] != '#') lines.push_back(w);
  }
  return lines;
}

bool IsNumber(const std::string& s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos; }

struct Names {
  std::map<std::string, long> all = NamedIds();
  std::vector<std::string> Of(long value, const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& [name, v] : all)
      if (v == value && name.rfind(prefix, 0) == 0) out.push_back(name);
    return out;
  }
};

bool InMruRange(long id) { return id >= long(ID_FILE_MRU_FILE1) && id <= long(ID_FILE_MRU_LAST); }

}  // namespace

// Menu items, accelerators, toolbar buttons and strings name commands (or, for
// strings, the resources and status-bar indicators they caption).
TEST(ResourceIds, EveryCommandAndStringIdInResHasAName) {
  const Names names;
  ASSERT_GT(names.all.size(), 100u);
  auto check = [&](long id, const std::string& where, bool string) {
    if (InMruRange(id)) return;  // the recent-file entries are a range of the platform's
    bool named = !names.Of(id, "ID_").empty();
    if (string) named = named || !names.Of(id, "IDR_").empty() || !names.Of(id, "AFX_IDS_").empty();
    EXPECT_TRUE(named) << where << ": " << id;
  };
  for (const std::string& f : ResourceFiles("menu_"))
    for (const auto& w : Lines(f))
      if (w[0] == "item") check(std::stol(w[1]), f, false);
  for (const std::string& f : ResourceFiles("accelerators_"))
    for (const auto& w : Lines(f)) check(std::stol(w.at(1)), f, false);
  for (const std::string& f : ResourceFiles("toolbar_"))
    for (const auto& w : Lines(f))
      if (w[0] == "button") check(std::stol(w.at(1)), f, false);
  for (const std::string& f : ResourceFiles("strings"))
    for (const auto& w : Lines(f))
      if (IsNumber(w[0])) check(std::stol(w[0]), f, true);
  // The resource files of the main frame and the document windows.
  for (const std::string& f : ResourceFiles("menu_")) {
    const long id = std::stol(f.substr(f.rfind('_') + 1));
    EXPECT_EQ(names.Of(id, "IDR_").size(), 1u) << f;
  }
}

// Each dialog has one IDD_ name, each of its controls exactly one
// IDC_<dialog>_ name, and every IDC_<dialog>_ name is a control of it.
TEST(ResourceIds, EveryDialogControlHasOneNameOfItsOwnDialog) {
  const Names names;
  std::set<std::string> controlNamesSeen;
  for (const std::string& f : ResourceFiles("dialog_")) {
    const auto lines = Lines(f);
    ASSERT_FALSE(lines.empty()) << f;
    ASSERT_EQ(lines[0][0], "dialog") << f;
    const long dialogId = std::stol(lines[0][1]);
    const std::vector<std::string> dialogNames = names.Of(dialogId, "IDD_");
    ASSERT_EQ(dialogNames.size(), 1u) << f;
    const std::string prefix = "IDC_" + dialogNames[0].substr(4) + "_";
    std::set<long> ids;
    for (size_t i = 1; i < lines.size(); ++i) {
      const auto& w = lines[i];
      if (w.size() < 2 || (!IsNumber(w[1]) && w[1] != "-1")) continue;  // row, group, end
      const long id = std::stol(w[1]);
      if (id == -1 || id == IDOK || id == IDCANCEL) continue;
      EXPECT_TRUE(ids.insert(id).second) << f << ": control " << id << " twice";
      const std::vector<std::string> own = names.Of(id, prefix);
      EXPECT_EQ(own.size(), 1u) << f << ": control " << id << " needs one " << prefix << " name";
      controlNamesSeen.insert(own.begin(), own.end());
    }
    for (const auto& [name, value] : names.all) {
      if (name.rfind(prefix, 0) == 0) {
        EXPECT_TRUE(ids.count(value)) << name << " is no control of " << f;
      }
    }
  }
  // A control name whose prefix matches no dialog would never be checked.
  for (const auto& [name, value] : names.all) {
    if (name.rfind("IDC_", 0) == 0) {
      EXPECT_TRUE(controlNamesSeen.count(name)) << name << " belongs to no dialog";
    }
  }
}

// Commands (with the status-bar indicators and stock strings) share one number
// space, as do resources of one kind: two names there on one value would route
// one command to the other's handler.
TEST(ResourceIds, NoTwoCommandOrResourceNamesShareAValue) {
  const Names names;
  for (const std::string family : {"ID_", "IDR_", "IDD_", "IDI_", "AFX_IDS_"}) {
    std::map<long, std::string> byValue;
    for (const auto& [name, value] : names.all) {
      if (name.rfind(family, 0) != 0) continue;
      const auto [it, fresh] = byValue.emplace(value, name);
      EXPECT_TRUE(fresh) << name << " and " << it->second << " are both " << value;
    }
  }
}
