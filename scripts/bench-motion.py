"""Moving pictures (MOTION) as the screen shows them, under Wine on Xvfb, with the transitions'
X damage monitor and /proc: a show of 20 real pictures (Debian's mate-backgrounds) filling the
screen (SCALE=fill), WAIT 03 (6 s a picture: the transition, then the move), effect 01, played
with MOTION=kenburns and, in turn, without MOTION, at each screen size.

Rules:
  - a frame is a batch of damage reports less than 8 ms (half a refresh) apart: a whole 4K
    frame reaches the X server in pieces further apart than the transitions' benchmark's 4 ms
    (Wine reports the whole window for every frame here, so frames are told apart by time, not
    by area);
  - the first picture comes after the window's first fill and a pause (a second, less the
    start-up's time; at least 0.1 s); from its
    first frame T0 on, picture k's transition starts at T0 + 6k s and lasts 1.5 s, and its move
    follows until the next picture: a move is taken to be the frames from 1.65 s after its
    picture's start to 0.1 s before the next (margins for the timer's drift); its frames per
    second = (frames - 1) / the time from its first frame to its last; the first and last moves
    of a run are left out;
  - a frame is due one cadence after the one before: a refresh (16.7 ms), or two for pictures of
    more than 2560 x 1600 pixels, which move at every other refresh by design; it is late by the
    time it comes after that. Counted: frames late by more than two refresh intervals (33.3 ms,
    the goal), and the stricter count of frames more than two refresh intervals and 4 ms
    (37.3 ms) after the one before, whatever the cadence; and the longest gap;
  - saver CPU while moving = its CPU time inside the moves / their length (utime + stime of the
    Wine process, all threads); the X server's beside it, over the same times;
  - resident memory: the saver's peak over the run, with motion and without.
Usage: python3 scripts/bench-motion.py [--engine PicShow.scr] [--sizes 1920x1080,3840x2160]
           [--seconds 45] [--late]
"""
import argparse
import importlib.util
import os
import statistics
import sys
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))

from harness import DIST, SAVER_TITLE, Session, make_saver, settings_text, stop_saver  # noqa: E402

_spec = importlib.util.spec_from_file_location(
    "bench_transitions", os.path.join(ROOT, "scripts", "bench-transitions.py"))
bench = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(bench)

REFRESH_MS = 1000 / 60
# A frame counts as late beyond two refresh intervals and this much: pictures over 4 megapixels
# move at every other refresh, whose frames are two intervals apart by design.
LATE_SLACK_MS = 4
FULL_RATE_PIXELS = 2560 * 1600  # the saver's own bound for moving at every refresh
PICTURES = 20


def photos():
    """Up to 20 of mate-backgrounds' pictures, JPEG first."""
    found = []
    for kind in ("jpg", "png"):
        for folder in ("nature", "abstract", "desktop"):
            directory = os.path.join(bench.BACKGROUNDS, folder)
            if os.path.isdir(directory):
                found += sorted(os.path.join(directory, f) for f in os.listdir(directory)
                                if f.lower().endswith("." + kind))
    return found[:PICTURES]


def show(session, engine, name, pictures, motion, width, height):
    images = [dict(LOCAL="0", WAIT="03", SIZE="0", TRANSITION="01", CAPTION="")] * len(pictures)
    extra = "SCALE=fill" + ("\r\nMOTION=kenburns" if motion else "")
    ini = os.path.join(session.tmp, name + ".ini")
    with open(ini, "w", newline="") as f:
        f.write(settings_text(len(pictures) - 1, images=images, extra_global=extra))
    return make_saver(session.drive_c("saver", name), pictures, "--settings", ini,
                      "--fit", f"{width}x{height}", engine=engine)


PICTURE_S = 6.0  # WAIT 03
FRAME_GAP = 0.008


def moves_of(frames):
    """The moves of a run: lists of frame start times, by the rule above."""
    starts = [f for f, _ in frames]
    first = next((b for a, b in zip(starts, starts[1:]) if b - a >= 0.1), None)
    if first is None:
        return []
    moves = []
    k = 0
    while first + PICTURE_S * (k + 1) <= starts[-1]:
        begin, end = first + PICTURE_S * k + 1.65, first + PICTURE_S * (k + 1) - 0.1
        moves.append([t for t in starts if begin <= t <= end])
        k += 1
    return moves[1:-1]


def play(session, path, recorder, seconds):
    start = len(recorder.damage)
    proc = session.start_program(path, "/s")
    recorder.watch(proc.pid)
    wid = session.wait_window(SAVER_TITLE, 30)
    time.sleep(seconds)
    reports = recorder.damage[start:]
    if wid is None or stop_saver(session, proc, wid) is None:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
    time.sleep(0.5)
    return proc.pid, reports


def run_size(engine, width, height, seconds, pictures, list_late=False):
    session = Session(width, height).start()
    try:
        xvfb = session.xvfb.pid
        paths = {m: show(session, engine, f"motion-{m}.scr", pictures, m, width, height)
                 for m in (True, False)}
        recorder = bench.Recorder(session, [xvfb])
        try:
            print(f"   {width}x{height}: load average {bench.load_average()}", flush=True)
            pid, reports = play(session, paths[True], recorder, seconds)
            rss_motion = recorder.peak_rss.get(pid, 0)
            moves = [m for m in moves_of(bench.frames_of(reports, FRAME_GAP)) if len(m) > 1]
            fps, late, total, inside = [], 0, 0, 0.0
            cadence = (2 if width * height > FULL_RATE_PIXELS else 1) * REFRESH_MS / 1000
            over_goal, longest = 0, 0.0
            cpu = xcpu = 0.0
            for move in moves:
                duration = move[-1] - move[0]
                fps.append((len(move) - 1) / duration if duration > 0 else 0)
                gaps = [b - a for a, b in zip(move, move[1:])]
                late_here = [(b - move[0], b - a) for a, b in zip(move, move[1:])
                             if b - a > (2 * REFRESH_MS + LATE_SLACK_MS) / 1000]
                late += len(late_here)
                over_goal += sum(1 for g in gaps if g - cadence > 2 * REFRESH_MS / 1000)
                longest = max([longest] + gaps)
                if list_late:
                    for at, gap in late_here:
                        print(f"      gap: move {len(fps)} +{at:.2f} s, {1000 * gap:.1f} ms "
                              f"after the frame before", flush=True)
                total += len(gaps)
                inside += duration
                cpu += recorder.cpu_seconds(pid, move[0], move[-1])
                xcpu += recorder.cpu_seconds(xvfb, move[0], move[-1])
            pid_still, _ = play(session, paths[False], recorder, seconds)
            rss_still = recorder.peak_rss.get(pid_still, 0)
        finally:
            recorder.stop()
    finally:
        session.stop()
    if not moves:
        print(f"   {width}x{height}: no move seen", flush=True)
        return
    print(f"   {width}x{height}: {len(moves)} moves, fps median {statistics.median(fps):.1f} "
          f"(min {min(fps):.1f}); frames late by more than 2 refresh intervals {over_goal} of "
          f"{total}, gaps over 2 refresh intervals + 4 ms {late}, longest gap "
          f"{1000 * longest:.1f} ms (cadence {1000 * cadence:.1f} ms); "
          f"saver CPU while moving {100 * cpu / inside:.1f} % of a core, Xvfb {100 * xcpu / inside:.1f} %; "
          f"peak resident memory "
          f"{rss_motion / 2**20:.0f} MB with motion, {rss_still / 2**20:.0f} MB without",
          flush=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--engine", default=os.path.join(DIST, "PicShow.scr"))
    parser.add_argument("--sizes", default="1920x1080,3840x2160")
    parser.add_argument("--seconds", type=float, default=45)
    parser.add_argument("--late", action="store_true",
                        help="list each gap over 2 refresh intervals + 4 ms: its move and time")
    args = parser.parse_args()
    pictures = photos()
    if len(pictures) < PICTURES:
        sys.exit(f"only {len(pictures)} pictures in {bench.BACKGROUNDS}: run scripts/deps.sh bench")
    print(f"Moving pictures from the screen's side: {args.engine}; {len(pictures)} photos, "
          f"SCALE=fill, MOTION=kenburns against none, WAIT 03, effect 01; {os.cpu_count()} cores")
    for size in args.sizes.split(","):
        width, height = (int(v) for v in size.split("x"))
        run_size(os.path.abspath(args.engine), width, height, args.seconds, pictures, args.late)


if __name__ == "__main__":
    main()
