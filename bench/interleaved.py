"""Runs commands in turns, each round every command once, so that a machine
that grows busy or quiet during the run weighs on all of them alike; each
run has a time limit. The first two rounds warm the caches and are left out.

    interleaved.py ROUNDS LIMIT_SECONDS NAME COMMAND [NAME COMMAND ...]

Prints one line a name: its median wall milliseconds, or "timeout" when
any run of it passed the limit (it is not run again)."""
import os
import signal
import statistics
import subprocess
import sys
import threading
import time


def one_run(command, limit):
    start = time.monotonic()
    process = subprocess.Popen(command.split(), stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, start_new_session=True)
    killed = threading.Event()

    def kill():
        killed.set()
        os.killpg(process.pid, signal.SIGKILL)

    timer = threading.Timer(limit, kill)
    timer.start()
    process.wait()
    elapsed = (time.monotonic() - start) * 1000
    timer.cancel()
    return None if killed.is_set() else elapsed


def main():
    rounds, limit = int(sys.argv[1]), float(sys.argv[2])
    programs = list(zip(sys.argv[3::2], sys.argv[4::2]))
    figures = {name: [] for name, _ in programs}
    timed_out = set()
    for round_number in range(rounds + 2):
        for name, command in programs:
            if name in timed_out:
                continue
            result = one_run(command, limit)
            if result is None:
                timed_out.add(name)
            elif round_number >= 2:
                figures[name].append(result)
    for name, results in figures.items():
        if name in timed_out or not results:
            print(name, 'timeout')
        else:
            print(name, statistics.median(results))


if __name__ == '__main__':
    main()
