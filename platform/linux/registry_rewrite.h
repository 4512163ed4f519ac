#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "settings/registry_document.h"

// How the settings file is rewritten, in the process that stores values or
// in an asker (asking_work.h) that does it for a window, under the deadline.

using RegistryValues = std::vector<std::pair<std::string, StoredValue>>;

// Sets `values` in `section` of the registry file at `path`, all at once:
// under a lock beside it, the file is read afresh and replaced through a new
// file (written whole, synced, renamed), so that two writers lose none of
// each other's values and a write that fails or dies leaves the old file
// whole; every byte outside those values stays. Nothing, or why the file was
// left as it was. `onHalfWritten` gets the new file's descriptor once half of
// it is written, before the rest: where tests stop a write half-way.
std::optional<std::string> RewriteRegistryFile(const std::string& path, const std::string& section,
                                               const RegistryValues& values,
                                               const std::function<void(int)>& onHalfWritten = {});

// Makes the file's folder where it is missing; nothing, or why it cannot be
// written.
std::optional<std::string> PrepareFolderOf(const std::string& path);

// A rewrite that another process makes: the request holds the values in
// their section as a registry export of its own, and the outcome is why the
// file was left as it was, empty when it was rewritten (its folder made
// first where it is missing).
std::string RewriteRequest(const std::string& section, const RegistryValues& values);
std::string RewriteAsRequested(const char* path, const char* request);
