"""Transitions as the screen shows them, under Wine on Xvfb: a damage monitor of the X display
(scripts/damage-monitor.c) times every change of the screen while the saver plays five real
wallpaper-sized pictures (Debian's mate-backgrounds), stretched, WAIT 01, one effect per run, each
run until the screen has shown five whole transitions; the saver's CPU comes from /proc/<pid>/stat
of its Wine process (utime + stime of all its threads). Given a reference engine, the two take
turns run by run, so that both meet the same load.

Rules (the first two printed with the results too):
  - a frame is a batch of damage reports less than FRAME_GAP apart (one batch of drawing gives
    several reports, one per round trip of the monitor);
  - a transition is a run of frames with no quiet period of QUIET or more inside, and at least
    MIN_FRAMES frames (the window's first fill of the background is a single frame);
  - a run lasts until five transitions have ended, or 6 s a transition and 20 s more: a screen
    that never rests that long counts the transition still playing then, cut there;
  - duration = last report - first report of the transition; frames per second =
    (frames - 1) / duration; the longest gap is the longest time between two of its frames;
  - CPU during transitions = saver CPU time inside the transitions / their length; between
    transitions = the same over the quiet times between two transitions of a run (the worker
    prepares the next picture there); idle = a show that stays on its first picture (WAIT 00),
    over 4 s once the saver has used no CPU for a second after its transition (at most 30 s).
Each size runs with the machine as it is ("quiet") and with two busy processes beside it
("loaded"); the machine's load average is printed, since other work on it counts too.
With --monitors (two monitors side by side, e.g. 1920x1080+1080x1920: an Xephyr with two screens
and Xinerama inside Xvfb, as the two-monitor tests make them) the engine runs twice in turn: the
show on the primary only ("primary", no MONITORS key) and on every monitor ("each"), WAIT 03 so
that the monitors' changes (3 s apart) keep a quiet time between their transitions; the saver's
peak resident memory is printed too, and the window's thread: the longest tick (the engine's
"tick_us" figures, written where PICSHOW_FRAME_STATS says: taking the prepared picture, placing
it and handing it to the picture control) and the longest frame of the transitions (their
"max_frame_us"), and, in a run of its own for each (the first effect, with tickprobe sending the
window a message every millisecond for PROBE_SECONDS), the longest the window kept a message
waiting, transitions and ticks included.
Usage: python3 scripts/bench-transitions.py [--engine PicShow.scr] [--reference BEFORE.scr]
           [--sizes 1920x1080,3840x2160] [--effects 01,19,22,35,00] [--loads quiet,loaded]
           [--transitions 5] [--monitors 1920x1080+1080x1920]
"""
import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import threading
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))

from harness import (DIST, SAVER_TITLE, TOOLS, Session, build_tool, make_saver,  # noqa: E402
                     settings_text, stop_saver)
from test_saver_screens import TwoMonitorSession  # noqa: E402

FRAME_GAP = 0.004
QUIET = 0.25
MIN_FRAMES = 3
SAMPLE_EVERY = 0.02
TICKS_PER_SECOND = os.sysconf("SC_CLK_TCK")
BACKGROUNDS = "/usr/share/backgrounds/mate"
PHOTOS = ["abstract/Elephants_3840x2160.jpg", "nature/TwoWings.jpg", "nature/Storm.jpg",
          "nature/RainDrops.jpg", "nature/LadyBird.jpg"]
EFFECT_NAMES = {"00": "random"}
# Goals, per size: (transition CPU % of a core).
CPU_GOAL = {(1920, 1080): 10, (3840, 2160): 25}
DURATION_GOAL = 1.6
FPS_GOAL = 55
TICK_GOAL_MS = 30
RSS_GOAL_MB = 40  # the show on every monitor of two against the primary only
PROBE_SECONDS = 15


def damage_monitor():
    """Builds scripts/damage-monitor.c natively into build/e2e-tools, unless already newer."""
    src = os.path.join(ROOT, "scripts", "damage-monitor.c")
    out = os.path.join(TOOLS, "damage-monitor")
    if not os.path.exists(out) or os.path.getmtime(out) < os.path.getmtime(src):
        os.makedirs(TOOLS, exist_ok=True)
        subprocess.run([shutil.which("cc") or "gcc", "-O2", "-o", out, src, "-lXdamage", "-lXfixes",
                        "-lX11"], check=True)
    return out


def resident_bytes(pid):
    """The resident memory of a process; None once it has ended."""
    try:
        with open(f"/proc/{pid}/statm") as f:
            return int(f.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")
    except OSError:
        return None


def cpu_ticks(pid):
    """utime + stime of a process, in clock ticks; None once it has ended."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
    except OSError:
        return None
    return int(fields[11]) + int(fields[12])


class Recorder:
    """Damage reports of the display and CPU samples of some processes, both stamped with
    time.monotonic(), collected on threads until stop()."""

    def __init__(self, session, pids):
        self.damage = []
        self.samples = {pid: [] for pid in pids}
        self.peak_rss = {}
        self.monitor = subprocess.Popen([damage_monitor()], env=session.env, stdout=subprocess.PIPE,
                                        text=True, start_new_session=True)
        if self.monitor.stdout.readline().strip() != "ready":
            raise RuntimeError("the damage monitor did not start")
        self.running = True
        self.threads = [threading.Thread(target=self._read_damage, daemon=True),
                        threading.Thread(target=self._sample_cpu, daemon=True)]
        for t in self.threads:
            t.start()

    def watch(self, pid):
        self.samples[pid] = []

    def _read_damage(self):
        for line in self.monitor.stdout:
            self.damage.append(float(line.split()[0]))

    def _sample_cpu(self):
        while self.running:
            now = time.monotonic()
            for pid, samples in list(self.samples.items()):
                ticks = cpu_ticks(pid)
                if ticks is not None:
                    samples.append((now, ticks))
                rss = resident_bytes(pid)
                if rss is not None:
                    self.peak_rss[pid] = max(self.peak_rss.get(pid, 0), rss)
            time.sleep(SAMPLE_EVERY)

    def stop(self):
        self.running = False
        os.killpg(self.monitor.pid, signal.SIGKILL)
        self.monitor.wait()
        for t in self.threads:
            t.join(5)

    def cpu_seconds(self, pid, start, end):
        """CPU seconds of pid between two moments, interpolating between samples."""
        samples = self.samples.get(pid, [])
        if len(samples) < 2:
            return float("nan")

        def at(t):
            for (t0, c0), (t1, c1) in zip(samples, samples[1:]):
                if t0 <= t <= t1:
                    return c0 + (c1 - c0) * (t - t0) / max(t1 - t0, 1e-9)
            return samples[0][1] if t < samples[0][0] else samples[-1][1]

        return (at(end) - at(start)) / TICKS_PER_SECOND


def frames_of(reports, gap=FRAME_GAP):
    """Damage reports grouped into frames (reports less than `gap` apart): (first, last) times
    of each batch."""
    frames = []
    for t in sorted(reports):
        if frames and t - frames[-1][1] < gap:
            frames[-1][1] = t
        else:
            frames.append([t, t])
    return frames


def transitions_of(frames):
    """Frames grouped into transitions: lists of frame start times."""
    runs = []
    for first, last in frames:
        if runs and first - runs[-1][-1][1] < QUIET:
            runs[-1].append((first, last))
        else:
            runs.append([(first, last)])
    return [[f for f, _ in run] + [run[-1][1]] for run in runs if len(run) >= MIN_FRAMES]


def measure(session, path, recorder, transitions, timeout):
    """Runs a saver until the screen has shown `transitions` whole transitions (or the timeout
    has passed); returns its pid, those transitions (each: its frames' starts and, last, its
    end) and whether the last one was cut at the timeout."""
    start = len(recorder.damage)
    proc = session.start_program(path, "/s")
    recorder.watch(proc.pid)
    wid = session.wait_window(SAVER_TITLE, 30)
    end = time.monotonic() + timeout

    def ended():
        # A transition has ended once the screen has been quiet after it.
        quiet_since = time.monotonic() - QUIET
        return [run for run in transitions_of(frames_of(recorder.damage[start:]))
                if run[-1] < quiet_since]

    while len(ended()) < transitions and time.monotonic() < end:
        time.sleep(0.1)
    runs = ended()
    cut = len(runs) < transitions
    if cut:
        # The screen has not rested in time: the transition still playing counts too, as long
        # as it has lasted so far.
        runs = transitions_of(frames_of(recorder.damage[start:]))
    runs = runs[:transitions]
    if wid is None or stop_saver(session, proc, wid) is None:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
    time.sleep(QUIET * 2)
    return proc.pid, runs, cut


def summarize(pid, runs, recorder):
    """Per transition: duration, frames, frames per second, longest gap; CPU % of a core inside
    the transitions and between them."""
    rows = []
    inside = between = inside_cpu = between_cpu = 0.0
    for n, run in enumerate(runs):
        starts, end = run[:-1], run[-1]
        duration = end - starts[0]
        gaps = [b - a for a, b in zip(starts, starts[1:])]
        rows.append((duration, len(starts), (len(starts) - 1) / duration if duration > 0 else 0,
                     max(gaps) if gaps else 0))
        inside += duration
        inside_cpu += recorder.cpu_seconds(pid, starts[0], end)
        if n + 1 < len(runs):
            gap_end = runs[n + 1][0]
            between += gap_end - end
            between_cpu += recorder.cpu_seconds(pid, end, gap_end)
    percent = lambda cpu, t: 100 * cpu / t if t > 0 else float("nan")  # noqa: E731
    return rows, percent(inside_cpu, inside), percent(between_cpu, between)


def package(session, name, engine, transition, wait="01", monitors=""):
    photos = [os.path.join(BACKGROUNDS, p) for p in PHOTOS]
    images = [dict(LOCAL="0", WAIT=wait, SIZE="0", TRANSITION=transition, CAPTION="")] * len(photos)
    ini = os.path.join(session.tmp, name + ".ini")
    with open(ini, "w", newline="") as f:
        f.write(settings_text(len(photos) - 1, images=images,
                              extra_global=f"MONITORS={monitors}" if monitors else ""))
    return make_saver(session.drive_c("saver", name), photos, "--settings", ini, engine=engine)


def frame_stats(path):
    """The engine's figures in its PICSHOW_FRAME_STATS file (removed afterwards): the ticks'
    durations and the transitions' longest frames, in ms."""
    ticks, frames = [], []
    if os.path.exists(path):
        with open(path) as f:
            for line in f:
                values = dict(kv.split("=", 1) for kv in line.split() if "=" in kv)
                if "tick_us" in values:
                    ticks.append(int(values["tick_us"]) / 1000)
                if "max_frame_us" in values:
                    frames.append(int(values["max_frame_us"]) / 1000)
        os.remove(path)
    return ticks, frames


def report_window_thread(name, ticks, frames):
    print(f"   {name:6} window's thread: longest tick "
          + (f"{max(ticks):.1f} ms (median {median(ticks):.1f}, {len(ticks)} ticks)" if ticks else "-")
          + ", longest transition frame " + (f"{max(frames):.1f} ms" if frames else "-"), flush=True)


def probe_window(session, path, recorder):
    """Runs a saver with tickprobe messaging its window for PROBE_SECONDS once its first
    transition has shown: the longest wait for an answer (ms) and how many took over 30 ms."""
    probe = build_tool("tickprobe.c", "tickprobe.exe", unicode=True)
    start = len(recorder.damage)
    proc = session.start_program(path, "/s")
    wid = session.wait_window(SAVER_TITLE, 30)
    wait_end = time.monotonic() + 30
    while not transitions_of(frames_of(recorder.damage[start:])) and time.monotonic() < wait_end:
        time.sleep(0.1)
    r = session.wine(probe, SAVER_TITLE, str(PROBE_SECONDS), timeout=PROBE_SECONDS + 60)
    values = dict(kv.split("=") for kv in r.stdout.split() if "=" in kv)
    if wid is None or stop_saver(session, proc, wid) is None:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
    return float(values.get("max_ms", "nan")), int(values.get("over30", -1))


def busy_processes(count):
    return [subprocess.Popen(["sh", "-c", "while :; do :; done"], start_new_session=True)
            for _ in range(count)]


def load_average():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def median(values):
    values = [v for v in values if v == v]
    return statistics.median(values) if values else float("nan")


def idle_cpu(session, path, recorder):
    """Saver CPU % of a core on a show that stays on its first picture, over 4 s once it has
    settled (used no CPU for a second, at most 30 s after its transition: the worker prepares the
    next picture first); and how long settling took."""
    proc = session.start_program(path, "/s")
    recorder.watch(proc.pid)
    wid = session.wait_window(SAVER_TITLE, 30)
    start = len(recorder.damage)
    wait_end = time.monotonic() + 60
    while not transitions_of(frames_of(recorder.damage[start:])) and time.monotonic() < wait_end:
        time.sleep(0.1)
    time.sleep(QUIET)
    ended = time.monotonic()
    while time.monotonic() < ended + 30:
        time.sleep(0.25)
        now = time.monotonic()
        if now - ended >= 1 and recorder.cpu_seconds(proc.pid, now - 1, now) == 0:
            break
    t0 = time.monotonic()
    time.sleep(4)
    idle = 100 * recorder.cpu_seconds(proc.pid, t0, time.monotonic()) / 4
    if wid is None or stop_saver(session, proc, wid) is None:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
    return idle, t0 - ended


def run_size(engines, width, height, effects, loads, transitions, screens=None):
    """Every effect at one screen size, for each load, the engines taking turns; returns the
    results by (engine, load, effect). With screens (two monitors), engines maps each name to
    (engine, MONITORS value)."""
    results = {}
    session = (TwoMonitorSession(screens) if screens else Session(width, height)).start()
    wait = "03" if screens else "01"
    try:
        xvfb = session.xvfb.pid
        stats = session.drive_c("frame-stats.txt")
        if screens:
            session.env["PICSHOW_FRAME_STATS"] = session.windows_path(stats)
        setups = {name: e if screens else (e, "") for name, e in engines.items()}
        paths = {(name, e): package(session, f"{name}-fx{e}.scr", engine, e, wait, monitors)
                 for name, (engine, monitors) in setups.items() for e in effects}
        idle_paths = {name: package(session, f"{name}-idle.scr", engine, "01", "00", monitors)
                      for name, (engine, monitors) in setups.items()}
        for load in loads:
            busy = busy_processes(2 if load == "loaded" else 0)
            recorder = Recorder(session, [xvfb])
            try:
                print(f"   {width}x{height} {load}: load average {load_average()}", flush=True)
                for effect in effects:
                    for name in engines:
                        pid, runs, cut = measure(session, paths[(name, effect)], recorder,
                                                 transitions, transitions * (6 if not screens else 8) + 20)
                        rows, cpu_in, cpu_between = summarize(pid, runs, recorder)
                        xvfb_in = summarize(xvfb, runs, recorder)[1]
                        results[(name, load, effect)] = (rows, cpu_in, cpu_between, xvfb_in)
                        report_row(name, width, height, load, effect, *results[(name, load, effect)],
                                   cut)
                        if screens:
                            print(f"   {name:6} peak resident memory "
                                  f"{recorder.peak_rss.get(pid, 0) / 2**20:.0f} MB", flush=True)
                            results.setdefault((name, load, "rss"), []).append(
                                recorder.peak_rss.get(pid, 0))
                            ticks, frames = frame_stats(stats)
                            results.setdefault((name, load, "ticks"), []).extend(ticks)
                            report_window_thread(name, ticks, frames)
                if screens:
                    for name in engines:
                        longest, over = probe_window(session, paths[(name, effects[0])], recorder)
                        frame_stats(stats)
                        results[(name, load, "probe")] = longest
                        print(f"   {name:6} {width}x{height} {load:6}   window's thread: longest "
                              f"wait {longest:.1f} ms, {over} over 30 ms (tickprobe, "
                              f"{PROBE_SECONDS} s, effect {effects[0]}, transitions included)",
                              flush=True)
                for name in engines:
                    idle, settled = idle_cpu(session, idle_paths[name], recorder)
                    frame_stats(stats)
                    results[(name, load, "idle")] = idle
                    print(f"   {name:6} {width}x{height} {load:6}   idle: saver CPU {idle:.1f} % "
                          f"(WAIT 00, over 4 s once settled, {settled:.1f} s after its transition)",
                          flush=True)
            finally:
                recorder.stop()
                for p in busy:
                    os.killpg(p.pid, signal.SIGKILL)
                    p.wait()
    finally:
        session.stop()
    return results


def report_row(name, width, height, load, effect, rows, cpu_in, cpu_between, xvfb_in, cut):
    label = f"   {name:6} {width}x{height} {load:6} {EFFECT_NAMES.get(effect, effect):>6}:"
    if not rows:
        print(f"{label} no transition seen", flush=True)
        return
    durations = [r[0] for r in rows]
    print(f"{label} {len(rows)} transitions, duration {median(durations):.2f} s (max {max(durations):.2f}),"
          f" frames {median([r[1] for r in rows]):.0f},"
          f" fps {median([r[2] for r in rows]):.1f} (min {min(r[2] for r in rows):.1f}),"
          f" longest gap {1000 * max(r[3] for r in rows):.0f} ms,"
          f" saver CPU {cpu_in:.1f} % in / {cpu_between:.1f} % between, Xvfb CPU {xvfb_in:.0f} % in" +
          (" (the screen did not rest: the last one was cut at the time-out)" if cut else ""),
          flush=True)


def verdicts(all_results, engines):
    """Per engine and goal: met or not met, from every size's results."""
    def met(ok):
        return "met" if ok else "NOT MET"

    lines = []
    for name in engines:
        for (width, height), results in all_results.items():
            size = f"{width}x{height}"
            rows = {k[1:]: v for k, v in results.items()
                    if k[0] == name and k[2] not in ("idle", "ticks", "probe", "rss")}
            longest = max((r[0] for v in rows.values() for r in v[0]), default=float("nan"))
            lines.append(f"{name:6} every transition <= {DURATION_GOAL} s at {size} (all loads): "
                         f"longest {longest:.2f} s: {met(longest <= DURATION_GOAL)}")
            quiet = [r for k, v in rows.items() if k[0] == "quiet" for r in v[0]]
            if quiet:
                fps = median([r[2] for r in quiet])
                lines.append(f"{name:6} median fps >= {FPS_GOAL} at {size}, quiet: {fps:.1f}: "
                             f"{met(fps >= FPS_GOAL)}")
                cpu = median([v[1] for k, v in rows.items() if k[0] == "quiet"])
                goal = CPU_GOAL.get((width, height))
                if goal is not None:
                    lines.append(f"{name:6} saver CPU during transitions <= {goal} % at {size}, quiet "
                                 f"(median of the effects): {cpu:.1f} %: {met(cpu <= goal)}")
            if name == "each":
                rss = {n: max((r for k, v in results.items() if k[0] == n and k[2] == "rss"
                               for r in v), default=0) / 2**20 for n in ("primary", "each")}
                lines.append(f"{name:6} peak resident memory <= primary + {RSS_GOAL_MB} MB: "
                             f"{rss['each']:.0f} MB against {rss['primary']:.0f} MB "
                             f"(+{rss['each'] - rss['primary']:.0f}): "
                             f"{met(rss['each'] - rss['primary'] <= RSS_GOAL_MB)}")
            ticks = [t for k, v in results.items() if k[0] == name and k[2] == "ticks" for t in v]
            if ticks:
                lines.append(f"{name:6} every tick <= {TICK_GOAL_MS} ms at {size} (all loads): "
                             f"longest {max(ticks):.1f} ms: {met(max(ticks) <= TICK_GOAL_MS)}")
            for key, idle in results.items():
                if key[0] == name and key[2] == "idle":
                    lines.append(f"{name:6} saver CPU idle = 0 % at {size}, {key[1]}: {idle:.1f} %: "
                                 f"{met(round(idle) == 0)}")
    return lines


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--engine", default=os.path.join(DIST, "PicShow.scr"))
    parser.add_argument("--reference", help="an earlier engine (\"before\") measured in turn with "
                        "--engine (\"after\")")
    parser.add_argument("--sizes", default="1920x1080,3840x2160")
    parser.add_argument("--effects", default="01,19,22,35,00")
    parser.add_argument("--loads", default="quiet,loaded")
    parser.add_argument("--transitions", type=int, default=5, help="whole transitions per run")
    parser.add_argument("--monitors", help="two monitors side by side, WxH+WxH: the show on the "
                        "primary only against the show on every monitor")
    args = parser.parse_args()
    missing = [p for p in PHOTOS if not os.path.exists(os.path.join(BACKGROUNDS, p))]
    if missing:
        sys.exit(f"missing {', '.join(missing)} in {BACKGROUNDS}: run scripts/deps.sh bench")
    engines = {"after" if args.reference else "engine": os.path.abspath(args.engine)}
    if args.reference:
        engines = {"before": os.path.abspath(args.reference), **engines}
    effects = args.effects.split(",")
    loads = args.loads.split(",")
    print("Transitions from the screen's side: " +
          ", ".join(f"{name} {path}" for name, path in engines.items()))
    print(f"   photos: {', '.join(PHOTOS)}; stretched (SIZE 0, box width 5), WAIT 01; effects "
          f"{', '.join(EFFECT_NAMES.get(e, e) for e in effects)}; {args.transitions} transitions a run")
    print(f"   frame = damage reports < {1000 * FRAME_GAP:.0f} ms apart; transition = frames "
          f"without a quiet period of {1000 * QUIET:.0f} ms, >= {MIN_FRAMES} frames; "
          f"loaded = 2 busy processes beside it; {os.cpu_count()} cores")
    started = time.monotonic()
    all_results = {}
    if args.monitors:
        screens = tuple(tuple(int(v) for v in s.split("x")) for s in args.monitors.split("+"))
        width, height = sum(w for w, _ in screens), max(h for _, h in screens)
        engine = os.path.abspath(args.engine)
        pair = {"primary": (engine, ""), "each": (engine, "each")}
        print(f"   two monitors {args.monitors}, WAIT 03: primary only against every monitor")
        all_results[(width, height)] = run_size(pair, width, height, effects, loads,
                                                args.transitions, screens)
        for line in verdicts(all_results, pair):
            print("   " + line)
        return
    for size in args.sizes.split(","):
        width, height = (int(v) for v in size.split("x"))
        all_results[(width, height)] = run_size(engines, width, height, effects, loads,
                                                args.transitions)
    print("Goals:")
    for line in verdicts(all_results, engines):
        print("   " + line)
    print(f"   ({time.monotonic() - started:.0f} s; load average now {load_average()})")


if __name__ == "__main__":
    main()
