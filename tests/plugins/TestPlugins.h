#pragma once
// The small programs the plug-in tests run (built beside the test program).
#include <string>

inline std::string TestPluginPath(const std::string& name) { return std::string(LUMIVEX_TEST_PLUGIN_DIR) + "/" + name; }
