#pragma once

#include <sys/socket.h>
#include <sys/un.h>

// Whose socket holds a name of the abstract name space without listening on
// it: one between its bind and its listen, or one that never listens. No
// connection to it can tell, so the kernel's socket diagnostics are asked.
enum class UnlistenedBinding {
  ThisUser,     // a socket of this user's
  AnotherUser,  // a socket of another user's
  None,         // no socket holds the name without listening (any more)
  Unknown,      // the kernel does not say (no socket diagnostics, or none of owners)
};

UnlistenedBinding UnlistenedBindingOf(const sockaddr_un& address, socklen_t length);
