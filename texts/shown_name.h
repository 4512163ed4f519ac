#pragma once

#include <string>
#include <string_view>

// Where a name is shown: a terminal, where the report doubles each
// backslash so that what it prints reads back unambiguously; or a window's
// list, where a share's "\\server\share\" reads as it is.
enum class NameView { Terminal, List };

// A name from the system (label, file system, mount point, share) as the
// report and both windows' lists show it: a name can neither act on a
// terminal, nor shift, split or reorder a row, nor hide a mark that makes it
// differ from a name that looks the same. Tab and newline become "\t" and
// "\n"; each byte of a character the escape table holds (the controls, the
// format characters such as the bidi controls, zero-width characters and the
// byte-order mark, the line and paragraph separators) and each byte that is
// no UTF-8 becomes a backslash and three octal digits ("\342\200\256" for
// U+202E). The result is valid UTF-8.
std::string ShownName(std::string_view text, NameView view);

// Whether ShownName gives the text as it is, one cell a byte: printable
// ASCII but the backslash, as nearly every name is.
bool ShownAsItIs(std::string_view text);
