#pragma once

#include <string>

#include "platform/linux/mounts/mount_asker.h"
#include "platform/linux/registry_file.h"

// The settings file read and rewritten by an asker under the scan's
// deadline, so that a home folder on a server that stopped answering costs
// the deadline (the default settings, or settings not stored), never a
// process that hangs on opening it.

// The text as the asker read it.
RegistryFile::Text SettingsTextOf(const AskedFile& file);

// A reader that has an asker of its own (the asker program `asker`) read
// the file.
RegistryFile::TextReader SettingsReaderWithinDeadline(std::string asker = DefaultAskerProgram());

// A writer that has the asker program `asker` rewrite the file, which makes
// its folder too; a rewrite that does not end within the deadline is left to
// it, and the file counts as not stored.
RegistryFile::Writer SettingsWriterWithinDeadline(std::string asker = DefaultAskerProgram());
