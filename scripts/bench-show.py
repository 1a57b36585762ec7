"""Benchmark of the running show under Wine (Xvfb 1920x1080, saver mode), comparing a reference
engine ("before") with dist/PicShow.scr ("after") in one run, interleaved:
  1. engine memory (VmRSS of the Wine process three seconds into the show, and its peak, VmHWM)
     and launch -> first transition, for a 20 MB and a 1 GB package of the same photos; the RSS
     at one moment depends on what the prefetch worker is doing then, so take several
     repetitions;
  2. how long the window's thread keeps from answering (tickprobe) while pictures of 1080p, 4K
     and 24 MP are stretched onto the screen, WAIT 01;
  3. the work to bring a 3840x2160 photo to 1920x1080 (picture_bench): before, full decode and a
     halftone stretch; after, scaled decode and area averaging; and how far the two results are
     apart.
Packages are made in a temporary directory and deleted afterwards.
Usage: python3 scripts/bench-show.py REFERENCE_ENGINE [--repetitions N] [--parts 1,2,3]
"""
import argparse
import os
import statistics
import subprocess
import sys
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))

from harness import (DIST, SAVER_TITLE, Session, Shot, build_tool, make_saver,  # noqa: E402
                     settings_text, stop_saver)

WIDTH, HEIGHT = 1920, 1080
MB = 1 << 20


def photo(directory, name, width, height, seed):
    """A photo-like JPEG: a blurred plasma fractal with fine noise, at camera quality."""
    path = os.path.join(directory, name)
    if not os.path.exists(path):
        subprocess.run(["convert", "-seed", str(seed), "-size", f"{width}x{height}", "plasma:fractal",
                        "-blur", "0x1", "-attenuate", "0.3", "+noise", "Gaussian", "-quality", "92",
                        path], check=True)
    return path


def package(session, name, engine, photos, total_bytes, wait="02"):
    """A screensaver of the photos repeated up to about total_bytes, SIZE 0."""
    each = sum(os.path.getsize(p) for p in photos) / len(photos)
    count = max(len(photos), int(total_bytes // each))
    pictures = [photos[n % len(photos)] for n in range(count)]
    images = [dict(LOCAL="0", WAIT=wait, SIZE="0", TRANSITION="01", CAPTION="")] * count
    ini = os.path.join(session.tmp, name + ".ini")
    with open(ini, "w", newline="") as f:
        f.write(settings_text(count - 1, images=images))
    path = make_saver(session.drive_c("saver", name), pictures, "--settings", ini)
    # The reference engine may be a build from before picpack checked an engine's mark: it takes
    # the current engine's place in front of the same package (both are 526336 bytes).
    with open(engine, "rb") as f:
        program = f.read()
    with open(path, "r+b") as f:
        f.write(program)
    return path


def rss_kb(pid, field="VmRSS"):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return 0


def first_change(session, proc, timeout=60):
    """Seconds from now until the middle of the screen leaves the background colour."""
    start = time.time()
    while time.time() - start < timeout and proc.poll() is None:
        shot = Shot.grab(session, WIDTH // 2 - 8, HEIGHT // 2 - 8, 16, 16)
        if shot.mean(0, 0, 16, 16) != (0, 0, 0):
            return time.time() - start
        time.sleep(0.02)
    return float("nan")


def window_of(session):
    return session.wait_window(SAVER_TITLE, 30)


def close(session, proc):
    wid = window_of(session)
    if wid is None or stop_saver(session, proc, wid) is None:
        proc.kill()
        proc.wait()


def median(values):
    values = [v for v in values if v == v]
    return statistics.median(values) if values else float("nan")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("reference")
    parser.add_argument("--repetitions", type=int, default=3)
    parser.add_argument("--parts", default="1,2,3", help="which of the three measurements")
    args = parser.parse_args()
    parts = set(args.parts.split(","))
    engines = {"before": os.path.abspath(args.reference), "after": os.path.join(DIST, "PicShow.scr")}

    session = Session(WIDTH, HEIGHT).start()
    try:
        probe = build_tool("tickprobe.c", "tickprobe.exe", unicode=True)
        pics = os.path.join(session.tmp, "pics")
        os.makedirs(pics)
        if "1" in parts:
            memory_and_start_up(session, engines, pics, args.repetitions)
        if "2" in parts:
            ticks(session, engines, pics, probe, args.repetitions)
        if "3" in parts:
            work_per_picture(session, pics)
    finally:
        session.stop()


def memory_and_start_up(session, engines, pics, repetitions):
    """1. Memory and start-up against the package size."""
    camera = [photo(pics, f"cam{n}.jpg", 6000, 4000, n) for n in (1, 2)]
    print(f"1. engine RSS and launch -> first transition (Xvfb {WIDTH}x{HEIGHT}, 24 MP photos)")
    results = {}
    for size_name, size in (("20 MB", 20 * MB), ("1 GB", 1024 * MB)):
        paths = {k: package(session, f"{k}{size // MB}.scr", e, camera, size)
                 for k, e in engines.items()}
        for _ in range(repetitions):
            for which, path in paths.items():
                proc = session.start_program(path, "/s")
                launch = first_change(session, proc)
                time.sleep(3)
                rss = rss_kb(proc.pid) / 1024
                peak = rss_kb(proc.pid, "VmHWM") / 1024
                close(session, proc)
                results.setdefault((which, size_name), []).append((launch, rss, peak))
        for path in paths.values():
            os.remove(path)
    for which in engines:
        row = []
        for size_name in ("20 MB", "1 GB"):
            runs = results[(which, size_name)]
            row.append(f"{size_name}: launch {median([r[0] for r in runs]):.2f} s, "
                       f"RSS {median([r[1] for r in runs]):.0f} MB (peak {median([r[2] for r in runs]):.0f})")
        small, big = (results[(which, s)] for s in ("20 MB", "1 GB"))
        ratio = [median([r[k] for r in big]) / median([r[k] for r in small]) for k in range(3)]
        print(f"   {which:6}  " + "; ".join(row) +
              f"; 1 GB / 20 MB: RSS x{ratio[1]:.2f} (peak x{ratio[2]:.2f}), launch x{ratio[0]:.2f}"
              " (goal: within 10 %)")


def ticks(session, engines, pics, probe, repetitions):
    """2. The window's thread at the ticks."""
    print("2. longest wait for the window's thread over 5 ticks, stretched, WAIT 01 (goal: <= 30 ms)")
    for label, (w, h) in (("1920x1080", (1920, 1080)), ("3840x2160", (3840, 2160)),
                          ("6000x4000", (6000, 4000))):
        photos = [photo(pics, f"t{w}-{n}.jpg", w, h, 10 + n) for n in (1, 2)]
        line = []
        for which, engine in engines.items():
            path = package(session, f"tick{which}{w}.scr", engine, photos, 0, wait="01")
            longest = []
            for _ in range(repetitions):
                proc = session.start_program(path, "/s")
                window_of(session)
                first_change(session, proc)
                r = session.wine(probe, SAVER_TITLE, "10", timeout=120)
                values = dict(kv.split("=") for kv in r.stdout.split())
                longest.append(float(values.get("max_ms", "nan")))
                close(session, proc)
            line.append(f"{which} {median(longest):.0f} ms ({min(longest):.0f}-{max(longest):.0f})")
        print(f"   {label:10} " + ", ".join(line))


def work_per_picture(session, pics):
    """3. Work per stretched picture."""
    print("3. one 3840x2160 photo to 1920x1080 (goal: after <= 0.5 x before, difference <= 1 %)")
    bench = os.path.join(ROOT, "build", "win", "engine", "picture_bench.exe")
    photos = [("synthetic photo with pixel noise", photo(pics, "t3840-1.jpg", 3840, 2160, 11))]
    real = "/usr/share/backgrounds/mate/nature/Storm.jpg"  # Debian's mate-backgrounds
    if os.path.exists(real):
        path = os.path.join(pics, "real3840.jpg")
        subprocess.run(["convert", real, "-resize", "3840x2160!", "-quality", "92", path], check=True)
        photos.append(("real photo (mate-backgrounds Storm.jpg at 3840x2160)", path))
    for label, path in photos:
        r = session.wine(bench, session.windows_path(path) if path.startswith(session.prefix)
                         else "Z:" + path.replace("/", "\\"), str(WIDTH), str(HEIGHT), "9",
                         timeout=600)
        print(f"   {label}: " + r.stdout.strip())



if __name__ == "__main__":
    main()
