#!/usr/bin/env python3
"""The simulated system's store under load, beside its yardsticks.

  bench/sim_store.py TASKHERD [--callers N] [--entries N]

1. N callers at once, each minimizing its own window: from text mode (each
   through a PM copy) against PM callers; wall time, and the peak memory of
   each caller.
2. One text-mode /MIN: how often each process reads and writes the file
   (strace, when installed).
3. A system of --entries window-list entries: /L against a plain json.load of
   the file in Python (the interpreter's start included, and without it), and
   the peak memory of /L and of a text-mode /MIN against the file's size.
"""
import argparse
import json
import os
import re
import shutil
import statistics
import subprocess
import tempfile
import time


# Pids are 16-bit: past this many entries, processes own several windows.
MAX_PROCESSES = 65000


def system(n):
    processes = [{"pid": 18, "ppid": 1, "type": 2, "module": "C:\\OS2\\CMD.EXE"}]
    entries = [{"pid": 18, "title": "OS/2 Window", "progType": 2}]
    for i in range(min(n, MAX_PROCESSES)):
        processes.append({"pid": 100 + i, "ppid": 1, "type": 3, "threads": 2,
                          "module": "D:\\APPS\\PROGRAM%d.EXE" % i})
    for i in range(n):
        entries.append({"hswitch": 2 + i, "hwnd": 0x80001000 + 0x10 * i,
                        "pid": 100 + i % MAX_PROCESSES, "title": "Program number %d" % i})
    return {"self": {"pid": 64, "ppid": 18, "type": 2}, "processes": processes,
            "switchList": entries}


def write_system(directory, n):
    path = os.path.join(directory, "system.json")
    with open(path, "w") as f:
        json.dump(system(n), f)
    return path


def environment(path, extra=None):
    env = dict(os.environ, TASKHERD_SYSTEM=path, LANG="C", TASKHERD_LANGUAGE="eng")
    env.pop("LC_ALL", None)
    env.update(extra or {})
    return env


def high_water_kib(pid):
    """The process's peak memory so far (VmHWM), None once it is gone. The
    rusage of a child started by vfork counts the parent's memory too."""
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def watch(procs):
    """Waits for every process, sampling its peak memory: exit codes and peaks."""
    peaks = {p.pid: 0 for p in procs}
    codes = {}
    while len(codes) < len(procs):
        for p in procs:
            if p.pid in codes:
                continue
            peak = high_water_kib(p.pid)
            if peak is not None:
                peaks[p.pid] = max(peaks[p.pid], peak)
            pid, status = os.waitpid(p.pid, os.WNOHANG)
            if pid != 0:
                codes[p.pid] = os.waitstatus_to_exitcode(status)
        time.sleep(0.002)
    return [codes[p.pid] for p in procs], [peaks[p.pid] for p in procs]


def run_measured(argv, env):
    """Exit code, seconds and peak memory (KiB) of one run."""
    start = time.perf_counter()
    p = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    codes, peaks = watch([p])
    return codes[0], time.perf_counter() - start, peaks[0]


def callers_at_once(tool, n, pm):
    with tempfile.TemporaryDirectory() as d:
        path = write_system(d, n)
        procs = []
        start = time.perf_counter()
        for i in range(n):
            extra = {"TASKHERD_SIM_SELF": "%d,64" % (1000 + i)} if pm else {}
            procs.append(subprocess.Popen([tool, "/MIN", "Program number %d" % i],
                                          env=environment(path, extra),
                                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        codes, peaks = watch(procs)
        failed = sum(code != 0 for code in codes)
        seconds = time.perf_counter() - start
        with open(path) as f:
            state = json.load(f)
        done = sum(e.get("state") == "minimized" for e in state["switchList"])
        creates = sum(e["call"] == "DosCreateQueue" for e in state.get("events", []))
        return seconds, peaks, failed, done, creates


def reads_and_writes(tool):
    if shutil.which("strace") is None:
        return None
    with tempfile.TemporaryDirectory() as d:
        path = write_system(d, 10)
        trace = os.path.join(d, "trace")
        subprocess.run(["strace", "-f", "-qq", "-e", "trace=openat,rename", "-o", trace,
                        tool, "/MIN", "Program number 3"], env=environment(path),
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
        counts = {}
        name = re.escape(path)
        with open(trace) as f:
            for line in f:
                pid = line.split()[0]
                c = counts.setdefault(pid, [0, 0])
                if re.search(r'openat\(AT_FDCWD, "%s", O_RDONLY' % name, line):
                    c[0] += 1
                if re.search(r'rename\(".*", "%s"\)' % name, line):
                    c[1] += 1
        return [tuple(c) for c in counts.values() if c != [0, 0]]


def timed_run(argv, env):
    start = time.perf_counter()
    done = subprocess.run(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    seconds = time.perf_counter() - start
    # A refused file would measure the refusal, not the work.
    if done.returncode != 0 and argv[0] != shutil.which("python3"):
        raise SystemExit("%s: exit %d: %s" % (" ".join(argv), done.returncode, done.stderr))
    return seconds


def best_of(runs, argv, env, timed=False):
    """The best time of `runs` (unsampled when `timed`) and the highest peak."""
    if timed:
        return min(timed_run(argv, env) for _ in range(runs)), 0
    results = [run_measured(argv, env) for _ in range(runs)]
    return min(r[1] for r in results), max(r[2] for r in results)


def large_system(tool, n, runs):
    with tempfile.TemporaryDirectory() as d:
        path = write_system(d, n)
        size_kib = os.path.getsize(path) / 1024
        listing, _ = best_of(runs, [tool, "/L"], environment(path), timed=True)
        _, listing_peak = best_of(1, [tool, "/L"], environment(path))
        python = shutil.which("python3")
        load = "import json,sys; json.load(open(sys.argv[1]))"
        loaded, _ = best_of(runs, [python, "-c", load, path], os.environ, timed=True)
        bare, _ = best_of(runs, [python, "-c", "pass"], os.environ, timed=True)
        start = time.perf_counter()
        with open(path) as f:
            json.load(f)
        in_process = time.perf_counter() - start
        minimize = run_measured([tool, "/MIN", "Program number 7"], environment(path))
        return size_kib, listing, listing_peak, loaded, bare, in_process, minimize


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("tool")
    parser.add_argument("--callers", type=int, default=1000)
    parser.add_argument("--entries", type=int, default=100000)
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()

    with tempfile.TemporaryDirectory() as d:
        empty = os.path.join(d, "empty.json")
        with open(empty, "w") as f:
            f.write("{}")
        base = run_measured([args.tool, "/L"], environment(empty))[2]
    print("0. peak memory of /L on an empty system: %.1f MiB" % (base / 1024))
    print("1. %d callers at once, each /MIN on its own window" % args.callers)
    times = {}
    for pm in (True, False):
        seconds, peaks, failed, done, creates = callers_at_once(args.tool, args.callers, pm)
        kind = "PM" if pm else "text-mode"
        times[kind] = seconds
        print("   %-9s %7.2f s  peak memory per caller: median %.1f MiB, max %.1f MiB;"
              " %d minimized, %d failed, %d DosCreateQueue" %
              (kind, seconds, statistics.median(peaks) / 1024, max(peaks) / 1024, done, failed,
               creates))
    print("   text-mode / PM: %.2f (at most 3)" % (times["text-mode"] / times["PM"]))

    counts = reads_and_writes(args.tool)
    if counts is not None:
        print("2. one text-mode /MIN, (reads, writes) of the file per process: %s" % counts)

    size, listing, peak, loaded, bare, in_process, minimize = large_system(
        args.tool, args.entries, args.runs)
    print("3. %d entries, %.0f KiB file" % (args.entries, size))
    print("   /L %.3f s, python3 json.load %.3f s (interpreter alone %.3f s, load in process"
          " %.3f s)" % (listing, loaded, bare, in_process))
    print("   /L / json.load: %.2f with the interpreter's start, %.2f against the load alone"
          " (at most 1.5)" % (listing / loaded, listing / in_process))
    print("   peak memory: /L %.1f MiB = %.1f x the file; text-mode /MIN %.1f MiB = %.1f x"
          " (at most 5)" % (peak / 1024, peak / size, minimize[2] / 1024, minimize[2] / size))


if __name__ == "__main__":
    main()
