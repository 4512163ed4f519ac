#pragma once

#include <string>
#include <utility>
#include <vector>

// Names as the system gives them (UTF-8, or bytes that are none) and as the
// report and both lists show them (none with a backslash, which only the
// report doubles): each form a name can take to act on a
// terminal, to reorder or split its row, or to read like another name, is
// escaped; letters of any script are not.
inline const std::vector<std::pair<std::string, std::string>> kShownNameCases = {
    {"a\x9B"
     "31mb",
     "a\\23331mb"},  // a lone 8-bit CSI
    {"a\xC2\x9B"
     "b",
     "a\\302\\233b"},                                           // CSI as a C1 character
    {"nel\xC2\x85x", "nel\\302\\205x"},                         // next line, a C1 control
    {"rlo-\xE2\x80\xAEgpj.exe", "rlo-\\342\\200\\256gpj.exe"},  // right-to-left override
    {"x\xE2\x80\xAAy\xE2\x81\xA6z\xE2\x81\xA9",                 // embedding and isolates
     "x\\342\\200\\252y\\342\\201\\246z\\342\\201\\251"},
    {"pay\xE2\x80\x8Bpal", "pay\\342\\200\\213pal"},  // zero-width space
    {"a\xE2\x80\x8E"
     "b\xE2\x80\x8F"
     "c",
     "a\\342\\200\\216b\\342\\200\\217c"},              // left-to-right and right-to-left marks
    {"line\xE2\x80\xA8sep", "line\\342\\200\\250sep"},  // line separator
    {"para\xE2\x80\xA9sep", "para\\342\\200\\251sep"},  // paragraph separator
    {"\xEF\xBB\xBF"
     "bom",
     "\\357\\273\\277bom"},  // byte-order mark
    {"ara\xD8\x9C"
     "b",
     "ara\\330\\234b"},  // Arabic letter mark
    {"join\xE2\x81\xA0"
     "er",
     "join\\342\\201\\240er"},  // word joiner
    {"A\tB", "A\\tB"},
    {"a\nb", "a\\nb"},
    {"esc\x1b[31m", "esc\\033[31m"},
    {"del\x7F", "del\\177"},
    {"half\xE2\x80", "half\\342\\200"},   // a cut character
    {"\xED\xA0\x80", "\\355\\240\\200"},  // a surrogate
    {"Gr\xC3\xB6\xC3\x9F"
     "e_\xE6\x95\xB0_\xD0\x94_\xF0\x9F\x98\x80_e\xCC\x81",
     "Gr\xC3\xB6\xC3\x9F"
     "e_\xE6\x95\xB0_\xD0\x94_\xF0\x9F\x98\x80_e\xCC\x81"},  // letters, an emoji, a combining mark
};
