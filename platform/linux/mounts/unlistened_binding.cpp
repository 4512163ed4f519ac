/*
 * Asks the kernel, over a netlink socket, for a dump of the unix sockets in the closed state and
 * looks for one that holds a given name. UnlistenedBindingOf sends the request, Find walks the
 * replies, and OfSocket judges one message at a time. The first socket found with the name ends
 * the search, and its owner decides the answer. A request or a reply that fails gives Unknown, so
 * that None means the dump was read to its end.
 */
#include "platform/linux/mounts/unlistened_binding.h"

#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <linux/unix_diag.h>
#include <netinet/tcp.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

namespace {

// Sent as raw bytes, so the order of the fields is the wire format: the request must follow the
// netlink header directly.
struct DumpRequest {
  nlmsghdr header;
  unix_diag_req request;
};

// What one socket of the dump, in `message` of `size` bytes, says of the
// name: None where it holds another one.
UnlistenedBinding OfSocket(const char* message, std::size_t size, const char* name,
                           std::size_t nameSize) {
  // The attributes start behind both fixed parts: 16 bytes of header and 16 of unix_diag_msg put
  // the first at offset 32.
  const std::size_t attributes = NLMSG_LENGTH(sizeof(unix_diag_msg));
  if (size < attributes) return UnlistenedBinding::None;
  unix_diag_msg socket;
  std::memcpy(&socket, message + NLMSG_HDRLEN, sizeof(socket));
  // A connection not accepted yet bears its listener's name, but has no
  // inode of its own: it holds no name.
  if (socket.udiag_ino == 0) return UnlistenedBinding::None;
  bool named = false;
  bool owned = false;
  uid_t owner = 0;
  for (std::size_t at = attributes; at + NLA_HDRLEN <= size;) {
    nlattr attribute;
    std::memcpy(&attribute, message + at, sizeof(attribute));
    // nla_len counts the attribute's own header: a smaller one would make valueSize wrap, and a
    // zero would keep the loop in place.
    if (attribute.nla_len < NLA_HDRLEN || at + attribute.nla_len > size) break;
    const char* value = message + at + NLA_HDRLEN;
    const std::size_t valueSize = attribute.nla_len - NLA_HDRLEN;
    if (attribute.nla_type == UNIX_DIAG_NAME) {
      // Compared by length and bytes, as an abstract name starts with a zero byte, where a string
      // comparison would stop.
      named = valueSize == nameSize && std::memcmp(value, name, nameSize) == 0;
    } else if (attribute.nla_type == UNIX_DIAG_UID && valueSize >= sizeof(owner)) {
      owned = true;
      std::memcpy(&owner, value, sizeof(owner));
    }
    // Attributes are padded to four bytes: one of length 7 moves `at` by 8.
    at += NLA_ALIGN(attribute.nla_len);
  }
  if (!named) return UnlistenedBinding::None;
  if (!owned) return UnlistenedBinding::Unknown;  // a kernel before 5.3
  return owner == ::geteuid() ? UnlistenedBinding::ThisUser : UnlistenedBinding::AnotherUser;
}

// The dump's answer to the request, up to the socket that holds the name.
UnlistenedBinding Find(int diagnostics, const char* name, std::size_t nameSize) {
  alignas(nlmsghdr) char buffer[32768];
  // A dump can span several datagrams, each with several messages, so receiving goes on until a
  // message ends it.
  for (;;) {
    const ssize_t got = ::recv(diagnostics, buffer, sizeof(buffer), 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return UnlistenedBinding::Unknown;
    const auto size = static_cast<std::size_t>(got);
    for (std::size_t at = 0; at + NLMSG_HDRLEN <= size;) {
      nlmsghdr header;
      std::memcpy(&header, buffer + at, sizeof(header));
      // A message cut short leaves the rest of the dump unknown, so it must not pass for None.
      if (header.nlmsg_len < NLMSG_HDRLEN || at + header.nlmsg_len > size) {
        return UnlistenedBinding::Unknown;
      }
      if (header.nlmsg_type == NLMSG_DONE) return UnlistenedBinding::None;
      if (header.nlmsg_type == NLMSG_ERROR) return UnlistenedBinding::Unknown;
      const UnlistenedBinding socket = OfSocket(buffer + at, header.nlmsg_len, name, nameSize);
      if (socket != UnlistenedBinding::None) return socket;
      at += NLMSG_ALIGN(header.nlmsg_len);
    }
  }
}

}  // namespace

UnlistenedBinding UnlistenedBindingOf(const sockaddr_un& address, socklen_t length) {
  // `length` counts the family field too: 7 bytes in all leave a name of 5. It must not be below
  // that offset, or the unsigned subtraction wraps.
  const std::size_t nameSize = length - offsetof(sockaddr_un, sun_path);
  const int diagnostics = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
  if (diagnostics < 0) return UnlistenedBinding::Unknown;
  DumpRequest dump{};
  dump.header.nlmsg_len = sizeof(dump);
  dump.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
  dump.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
  dump.request.sdiag_family = AF_UNIX;
  // Neither connected nor listening, bound or not.
  dump.request.udiag_states = 1u << TCP_CLOSE;
  // OfSocket needs both attributes: without the name no socket would match, and without the owner
  // a match is Unknown.
  dump.request.udiag_show = UDIAG_SHOW_NAME | UDIAG_SHOW_UID;
  const UnlistenedBinding found =
      ::send(diagnostics, &dump, sizeof(dump), 0) == static_cast<ssize_t>(sizeof(dump))
          ? Find(diagnostics, address.sun_path, nameSize)
          : UnlistenedBinding::Unknown;
  ::close(diagnostics);
  return found;
}
