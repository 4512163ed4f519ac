#pragma once

#include <string>

// The whole content of a file, "" when it cannot be read. Plain system
// calls: the report starts no C++ stream or locale machinery.
std::string ReadFileText(const std::string& path);
