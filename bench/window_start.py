"""Times windows from process start to their first empty line on standard
output (the native window's list filled and painted, or the minimal window
shown), or a program that prints none to its end (the floor survey), in
turns, and reads each one's peak resident memory then.

    window_start.py ROUNDS NAME COMMAND [NAME COMMAND ...]

Prints one line a name: median milliseconds and median peak KiB."""
import os
import statistics
import subprocess
import sys
import time


def one_start(command):
    start = time.monotonic()
    process = subprocess.Popen(command.split(), stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    for line in process.stdout:
        if line == b'\n':
            break
    else:
        # Ended without the line: its time is its whole run.
        _, _, usage = os.wait4(process.pid, 0)
        elapsed = (time.monotonic() - start) * 1000
        process.returncode = 0
        return elapsed, usage.ru_maxrss
    elapsed = (time.monotonic() - start) * 1000
    with open(f'/proc/{process.pid}/status') as status:
        peak = next(int(line.split()[1]) for line in status if line.startswith('VmHWM:'))
    process.kill()
    process.wait()
    return elapsed, peak


def main():
    rounds = int(sys.argv[1])
    programs = list(zip(sys.argv[2::2], sys.argv[3::2]))
    figures = {name: [] for name, _ in programs}
    for round_number in range(rounds + 2):
        for name, command in programs:
            result = one_start(command)
            if round_number >= 2:  # the first two rounds warm the caches
                figures[name].append(result)
    for name, results in figures.items():
        print(name, statistics.median(r[0] for r in results),
              statistics.median(r[1] for r in results))


if __name__ == '__main__':
    main()
