#include "platform/PrivateFolder.h"

#include <stdlib.h>

#include <filesystem>
#include <system_error>
#include <vector>

PrivateFolder::PrivateFolder(const char* prefix) {
  const char* base = getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + (prefix ? prefix : "tmp") + "-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  // mkdtemp makes the folder with mode 0700 under a name nobody else has.
  if (mkdtemp(name.data())) path_ = name.data();
}

PrivateFolder::~PrivateFolder() {
  if (path_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}
