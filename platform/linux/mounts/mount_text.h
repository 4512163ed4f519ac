#pragma once

#include <string>
#include <string_view>

// The kernel writes a space, tab, newline and backslash in a path of its
// mount table as an octal escape ("\040"): "a\040b" gives "a b".
std::string DecodedMountText(std::string_view text);

// Of a union (overlay) mount's options as the kernel shows them, escaped,
// the directory whose file system answers for its space:
// "lowerdir=/a:/b,upperdir=/c" gives "/c"; without an upper layer, the first
// lower one, "/a" (a layer's colon is given as "\:", which the kernel shows
// as "\134:"); of layers given one by one ("lowerdir+=/a,lowerdir+=/b"),
// likewise "/a", named whole.
std::string UnionLayer(std::string_view options);
