#pragma once
// The program's text is UTF-8 in std::string; Qt's is QString.
#include <QString>
#include <string>

inline QString QtText(const std::string& text) { return QString::fromStdString(text); }
inline QString QtText(const char* text) { return QString::fromUtf8(text ? text : ""); }
