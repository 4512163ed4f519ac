#pragma once

#include <QString>
#include <string>

// The interface's own texts are Windows-1252 bytes, none of them in 0x80 to
// 0x9F, the one range where Windows-1252 and Latin-1 differ.
inline QString FromInterfaceText(const char* text) { return QString::fromLatin1(text); }

// What the system names (labels, file systems, mount points, shares) is
// UTF-8; a byte that is not shows as U+FFFD.
inline QString FromSystemText(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
