#!/usr/bin/env python3
"""Writes the MinGW linker's own script with fewer, fuller sections.

    merged_sections.py LINKER OUTPUT

Every section of a program file takes at least one 512-byte block, however
little it holds. The run-time's start-up tables (.CRT) and the thread-local
template (.tls), a few dozen bytes each, go into .data, where the loader finds
them through the same symbols and directories as before. The DWARF unwind
tables (.eh_frame, which only the 32-bit run-time's objects have) go: they
serve only C++ exceptions, which a program built without them never throws;
32-bit Windows finds its own exception handlers on the stack.
"""
import re
import subprocess
import sys


def section(script, name):
    """The output section statement NAME and its contents (between braces)."""
    found = re.search(r'\n  ' + re.escape(name) + r' BLOCK\(__section_alignment__\) :\n  \{\n(.*?)\n  \}\n',
                      script, re.S)
    if not found:
        sys.exit(f'merged_sections.py: no section {name} in the linker script')
    return found


def without(script, found):
    return script[:found.start()] + '\n' + script[found.end():]


def main():
    linker, output = sys.argv[1:]
    listing = subprocess.run([linker, '--verbose'], check=True, capture_output=True, text=True).stdout
    script = listing.split('=' * 50)[1].split('\n', 1)[1].rsplit('\n', 1)[0]

    start_up = section(script, '.CRT')
    script = without(script, start_up)
    thread_local = section(script, '.tls')
    script = without(script, thread_local)
    # The start-up tables' sections that the script does not name (the
    # dynamic TLS initialisers, .CRT$XD*) would come back as a .CRT of their
    # own; they follow the others, in name order.
    moved = [start_up.group(1), '    KEEP (*(SORT(.CRT$*)))', thread_local.group(1)]
    end_of_data = '    __data_end__ = . ;\n'
    if end_of_data not in script:
        sys.exit('merged_sections.py: no end of .data in the linker script')
    script = script.replace(end_of_data, end_of_data + '\n'.join(moved) + '\n', 1)

    script = without(script, section(script, '.eh_frame'))
    discarded = '  /DISCARD/ :\n  {\n'
    if discarded not in script:
        sys.exit('merged_sections.py: no discarded sections in the linker script')
    script = script.replace(discarded, discarded + '    *(.eh_frame*)\n', 1)

    with open(output, 'w', encoding='utf-8') as f:
        f.write(script + '\n')


if __name__ == '__main__':
    main()
