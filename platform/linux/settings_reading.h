#pragma once

#include "platform/linux/mounts/mount_asker.h"
#include "platform/linux/registry_file.h"

// The settings file read by the asker under the scan's deadline, so that a
// home folder on a server that stopped answering costs the deadline and the
// default settings, never a process that hangs on opening it.

// The text as the asker read it.
RegistryFile::Text SettingsTextOf(const AskedFile& file);

// A reader that has an asker of its own read the file.
RegistryFile::TextReader SettingsReaderWithinDeadline();
