#pragma once

// Removes `folder` and everything in it, with plain system calls alone: no
// memory is allocated and no lock is taken, so that a child forked from a
// process with threads may call it. A link inside is removed, never
// followed, and no folder is entered through one, so that nothing outside
// is touched whatever is planted there; a file system mounted inside is not
// entered (its mount point stays, and so does the folder); folders nested
// deeper than a private folder's few levels are left. The folder itself is
// not followed when it is a link. False when anything is left.
bool RemoveFolder(const char* folder);
