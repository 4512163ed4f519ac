#!/usr/bin/env python3
"""Writes the code point tables of the shown texts from Unicode's data files.

    unicode_tables.py DATA_DIR OUTPUT

DATA_DIR holds Unicode's files as Debian's unicode-data installs them
(UnicodeData.txt, EastAsianWidth.txt, HangulSyllableType.txt,
emoji/emoji-data.txt). OUTPUT is a C++ header of two sorted tables of
ranges:
  kEscapedRanges  the characters a name shows as escapes: the controls (Cc:
                  C0, DEL, C1), the format characters (Cf: bidi controls,
                  zero-width characters, the byte-order mark and the rest)
                  and the line and paragraph separators (Zl, Zp)
  kWidthRanges    the terminal cells of the characters that take other than
                  one: none for the marks that combine (Mn, Me), the format
                  characters and the conjoining Hangul vowels and finals; two
                  for the wide and fullwidth characters (East Asian Width W
                  and F) and those shown as emoji by default
                  (Emoji_Presentation)
"""

import os
import re
import sys

LAST_CODE = 0x10FFFF
ESCAPED_CATEGORIES = {"Cc", "Cf", "Zl", "Zp"}
ZERO_WIDTH_CATEGORIES = {"Mn", "Me", "Cf"}


def data_lines(path):
    """The fields of each line that holds data, without its comment."""
    with open(path, encoding="utf-8") as data:
        for line in data:
            line = line.split("#", 1)[0].strip()
            if line:
                yield [field.strip() for field in line.split(";")]


def code_range(text):
    first, _, last = text.partition("..")
    return int(first, 16), int(last or first, 16)


def categories(path):
    """Each code point's general category; a First/Last pair covers a range."""
    category = {}
    first = None
    for fields in data_lines(path):
        code, name, value = int(fields[0], 16), fields[1], fields[2]
        if name.endswith(", First>"):
            first = code
            continue
        for point in range(first if name.endswith(", Last>") else code, code + 1):
            category[point] = value
        first = None
    return category


def property_ranges(path, wanted):
    for fields in data_lines(path):
        if fields[1] in wanted:
            first, last = code_range(fields[0])
            yield from range(first, last + 1)


def version(path):
    with open(path, encoding="utf-8") as data:
        match = re.match(r"# \w+-(\d+\.\d+\.\d+)\.txt", data.readline())
    if not match:
        sys.exit(f"{path}: no version on its first line")
    return match.group(1)


def ranges(values):
    """(first, last, value) of each run of equal values, the value None left out."""
    runs = []
    for code, value in enumerate(values):
        if runs and runs[-1][2] == value and runs[-1][1] == code - 1:
            runs[-1][1] = code
        else:
            runs.append([code, code, value])
    return [tuple(run) for run in runs if run[2] is not None]


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: unicode_tables.py DATA_DIR OUTPUT")
    data_dir, output = sys.argv[1:]
    category = categories(os.path.join(data_dir, "UnicodeData.txt"))
    width_file = os.path.join(data_dir, "EastAsianWidth.txt")

    escaped = [category.get(code) in ESCAPED_CATEGORIES or None for code in range(LAST_CODE + 1)]
    cells = [None] * (LAST_CODE + 1)
    for code in property_ranges(width_file, {"W", "F"}):
        cells[code] = 2
    emoji = os.path.join(data_dir, "emoji", "emoji-data.txt")
    for code in property_ranges(emoji, {"Emoji_Presentation"}):
        cells[code] = 2
    # Marks drawn over the character before them take no cell, even where
    # their block is wide.
    for code, value in category.items():
        if value in ZERO_WIDTH_CATEGORIES:
            cells[code] = 0
    for code in property_ranges(os.path.join(data_dir, "HangulSyllableType.txt"), {"V", "T"}):
        cells[code] = 0

    lines = [
        "// Written by texts/unicode_tables.py from Unicode "
        + version(width_file)
        + "'s data files; not to be edited.",
        "#pragma once",
        "",
        '#include "texts/code_ranges.h"',
        "",
        f'#define VOLARIK_UNICODE_VERSION "{version(width_file)}"',
        "",
        "inline constexpr CodeRange kEscapedRanges[] = {",
    ]
    lines += [f"    {{0x{first:04X}, 0x{last:04X}}}," for first, last, _ in ranges(escaped)]
    lines += ["};", "", "inline constexpr WidthRange kWidthRanges[] = {"]
    lines += [f"    {{0x{first:04X}, 0x{last:04X}, {value}}}," for first, last, value in ranges(cells)]
    lines += ["};", ""]
    text = "\n".join(lines)
    os.makedirs(os.path.dirname(output), exist_ok=True)
    with open(output, "w", encoding="utf-8") as new:
        new.write(text)


main()
