#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

// A shell command's standard output and exit status (-1 when it did not
// exit).
struct CommandResult {
  int status = -1;
  std::string output;
};

inline CommandResult RunShell(const std::string& command) {
  CommandResult result;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  std::array<char, 4096> buffer{};
  std::size_t read = 0;
  while ((read = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
    result.output.append(buffer.data(), read);
  }
  const int status = ::pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// Goes before a case's script that starts servers in the background and
// keeps their ids in `pids`: they end with the script however it ends, a
// stopped test run's too (a script's background jobs ignore the interrupt
// that ends the script).
inline const std::string kServersEndWithTheScript =
    "trap \"kill -9 \\$pids 2>/dev/null\" EXIT; trap \"exit 130\" INT TERM HUP; ";
