"""Runs the Wine end-to-end tests (tests/e2e/test_*.py) and prints one closing line:
e2e: N passed, N failed, N skipped.

Each test class shares one session (an Xvfb display and a Wine prefix of its own), so a class is
the unit of work: the classes run in E2E_JOBS worker processes at once (default 3: a Wine
session spends most of its time waiting for windows and the clock, so three keep two processors
about half busy), the longest first by the durations measured last time
(build/e2e-durations.json, and for classes not run here yet the ones kept beside this file,
durations.json), so that the workers end together. A module (or a class) that sets
E2E_SERIAL = True holds tests that watch timing (transitions mid-play, frame rates): its classes
run afterwards, one at a time, with nothing else running. Each class's output is printed whole
when it ends, every line prefixed with its name; a table of the slowest tests closes the run.

Usage: runner.py [-j N] [-k PATTERN]... [FILE_PATTERN]
  -j N        worker processes (default E2E_JOBS or 3; 1 runs every class one after another)
  -k PATTERN  only tests whose name contains PATTERN (or matches it, with * or ?); repeatable
  --list      print the classes in the order they would start, with their estimates, and end
  FILE_PATTERN  test files to load (default test_*.py)
"""
import argparse
import fnmatch
import json
import os
import subprocess
import sys
import tempfile
import threading
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
DURATIONS = os.path.join(HERE, "..", "..", "build", "e2e-durations.json")
KEPT_DURATIONS = os.path.join(HERE, "durations.json")
# The estimate for a class never measured: seconds per test.
SECONDS_PER_TEST = 15


# ---- the worker: runs the tests it is given, writes what happened as JSON ---------------------
class TimedResult(unittest.TextTestResult):
    """A text result that also records each test's duration and outcome."""

    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.durations = {}
        self._started = {}

    def startTest(self, test):
        self._started[test.id()] = time.monotonic()
        super().startTest(test)

    def stopTest(self, test):
        super().stopTest(test)
        started = self._started.pop(test.id(), None)
        if started is not None:
            self.durations[test.id()] = time.monotonic() - started


def run_worker(result_path, names):
    sys.path.insert(0, HERE)
    suite = unittest.TestLoader().loadTestsFromNames(names)
    runner = unittest.TextTestRunner(verbosity=2, stream=sys.stdout, resultclass=TimedResult)
    result = runner.run(suite)
    failed = len(result.failures) + len(result.errors)
    summary = {"run": result.testsRun, "failed": failed, "skipped": len(result.skipped),
               "durations": result.durations}
    with open(result_path, "w") as f:
        json.dump(summary, f)
    return 1 if failed else 0


# ---- the parent: finds the classes, hands them to workers, sums up --------------------------
def flatten(suite):
    for item in suite:
        if isinstance(item, unittest.TestSuite):
            yield from flatten(item)
        else:
            yield item


def selected(test_id, patterns):
    if not patterns:
        return True
    for p in patterns:
        if any(c in p for c in "*?["):
            if fnmatch.fnmatchcase(test_id, p if p.startswith("*") else f"*{p}*"):
                return True
        elif p in test_id:
            return True
    return False


class Unit:
    """The selected tests of one class, run together in one worker process."""

    def __init__(self, name, serial):
        self.name, self.serial = name, serial
        self.tests = []
        self.whole = False  # every test of the class is selected
        self.estimate = 0.0
        self.output = ""
        self.summary = None
        self.seconds = 0.0


def discover(pattern, patterns):
    """Units in the order the files and classes are found, and the names of modules that could
    not be loaded (an import error counts as a failure)."""
    loader = unittest.TestLoader()
    units, broken, counts = {}, [], {}
    for test in flatten(loader.discover(HERE, pattern=pattern)):
        test_id = test.id()
        if type(test).__name__ == "_FailedTest":
            broken.append((test_id, test))
            continue
        counts[test_id.rsplit(".", 1)[0]] = counts.get(test_id.rsplit(".", 1)[0], 0) + 1
        if not selected(test_id, patterns):
            continue
        module = sys.modules.get(type(test).__module__)
        name = test_id.rsplit(".", 1)[0]
        if name not in units:
            # A class may say E2E_SERIAL itself; else its module's flag holds.
            serial = getattr(type(test), "E2E_SERIAL", getattr(module, "E2E_SERIAL", False))
            units[name] = Unit(name, bool(serial))
        units[name].tests.append(test_id)
    for unit in units.values():
        unit.whole = len(unit.tests) == counts[unit.name]
    return list(units.values()), broken


def load_durations():
    """The durations kept beside this file, overridden by the ones measured here last time."""
    known = {"classes": {}, "tests": {}}
    for path in (KEPT_DURATIONS, DURATIONS):
        try:
            with open(path) as f:
                measured = json.load(f)
        except (OSError, ValueError):
            continue
        for kind in known:
            known[kind].update(measured.get(kind, {}))
    return known


def save_durations(known, units):
    for unit in units:
        if unit.summary is not None:
            if unit.whole:
                known["classes"][unit.name] = round(unit.seconds, 1)
            for test_id, seconds in unit.summary["durations"].items():
                known["tests"][test_id] = round(seconds, 1)
    os.makedirs(os.path.dirname(DURATIONS), exist_ok=True)
    tmp = f"{DURATIONS}.{os.getpid()}"
    with open(tmp, "w") as f:
        json.dump(known, f, indent=1, sort_keys=True)
    os.replace(tmp, DURATIONS)


def estimate(unit, known):
    """Seconds the unit is expected to take: its class's last duration when the whole class runs
    (its session's start included), else the sum of its tests' last durations."""
    whole = known["classes"].get(unit.name)
    if unit.whole and whole is not None:
        return whole
    return sum(known["tests"].get(t, SECONDS_PER_TEST) for t in unit.tests)


class Printer:
    """Prints each unit's output whole as it ends, every line prefixed with the unit's name."""

    def __init__(self):
        self.lock = threading.Lock()

    def unit_done(self, unit, worker):
        s = unit.summary
        state = "FAILED" if s is None or s["failed"] else "ok"
        head = f"== {unit.name}: {state}, {unit.seconds:.0f} s" + (f" (worker {worker})" if worker else "")
        with self.lock:
            print(head)
            prefix = unit.name.split(".", 1)[0] + ": "
            for line in unit.output.rstrip("\n").splitlines():
                print(prefix + line)
            sys.stdout.flush()


def run_unit(unit, worker, printer):
    fd, result_path = tempfile.mkstemp(prefix="picshow-e2e-result-", suffix=".json")
    os.close(fd)
    started = time.monotonic()
    try:
        proc = subprocess.run([sys.executable, os.path.abspath(__file__), "--worker", result_path,
                               *unit.tests], cwd=HERE, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, text=True, errors="replace")
        unit.output = proc.stdout
        try:
            with open(result_path) as f:
                unit.summary = json.load(f)
        except (OSError, ValueError):
            unit.summary = None
            unit.output += f"\nthe worker ended with {proc.returncode} without a result\n"
    finally:
        os.unlink(result_path)
    unit.seconds = time.monotonic() - started
    printer.unit_done(unit, worker)


def run_pool(units, jobs, printer):
    """Runs units on jobs workers, each taking the next unit of the list when it is free."""
    queue = list(units)
    lock = threading.Lock()

    def work(worker):
        while True:
            with lock:
                if not queue:
                    return
                unit = queue.pop(0)
            run_unit(unit, worker, printer)

    threads = [threading.Thread(target=work, args=(n + 1,)) for n in range(max(1, jobs))]
    for t in threads:
        t.start()
    for t in threads:
        t.join()


def main(argv):
    if argv[:1] == ["--worker"]:
        return run_worker(argv[1], argv[2:])
    parser = argparse.ArgumentParser(description="Runs the Wine end-to-end tests.")
    parser.add_argument("-j", "--jobs", type=int, default=int(os.environ.get("E2E_JOBS", "3")))
    parser.add_argument("-k", dest="patterns", action="append", default=[])
    parser.add_argument("--list", action="store_true")
    parser.add_argument("pattern", nargs="?", default="test_*.py")
    args = parser.parse_args(argv)
    sys.path.insert(0, HERE)
    os.chdir(HERE)

    started = time.monotonic()
    units, broken = discover(args.pattern, args.patterns)
    known = load_durations()
    for unit in units:
        unit.estimate = estimate(unit, known)
    parallel = sorted((u for u in units if not u.serial), key=lambda u: -u.estimate)
    serial = [u for u in units if u.serial]
    print(f"e2e: {sum(len(u.tests) for u in units)} tests in {len(units)} classes, "
          f"{len(parallel)} on {args.jobs} workers, then {len(serial)} alone", flush=True)
    if args.list:
        for unit in parallel + serial:
            print(f"  {unit.estimate:6.0f} s  {'alone ' if unit.serial else ''}{unit.name}"
                  f" ({len(unit.tests)} tests)")
        return 0

    # Every session copies the cached prefix: make it once, before the workers start.
    import harness
    harness.ensure_prefix()

    printer = Printer()
    for test_id, test in broken:
        print(f"== {test_id}: FAILED to load")
        try:
            test.debug()
        except Exception as e:  # the loader's stand-in raises the import error
            print(f"{type(e).__name__}: {e}")
    run_pool(parallel, args.jobs, printer)
    run_pool(serial, 1, printer)
    if units:
        save_durations(known, units)

    ran = failed = skipped = 0
    for unit in units:
        if unit.summary is None:
            failed += len(unit.tests)
            ran += len(unit.tests)
        else:
            ran += unit.summary["run"]
            failed += unit.summary["failed"]
            skipped += unit.summary["skipped"]
    failed += len(broken)
    ran += len(broken)
    passed = max(0, ran - failed - skipped)

    times = sorted(((s, t) for u in units if u.summary for t, s in u.summary["durations"].items()),
                   reverse=True)
    if times:
        print("slowest tests:")
        for seconds, test_id in times[:10]:
            print(f"  {seconds:7.1f} s  {test_id}")
    failing = [u.name for u in units if u.summary is None or u.summary["failed"]]
    failing += [t for t, _ in broken]
    if failing:
        print("failed in: " + ", ".join(failing))
    print(f"e2e: wall time {time.monotonic() - started:.0f} s")
    print(f"e2e: {passed} passed, {failed} failed, {skipped} skipped")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
