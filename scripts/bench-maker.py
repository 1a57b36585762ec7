"""Benchmark of PicShow Maker opening a folder of big photos under Wine (Xvfb), against
libjpeg-turbo alone in the same run:
  - the window's thread: while the Maker opens the folder and makes its thumbnails, a probe in
    Wine (makerprobe) sends the window a message every few milliseconds and times each answer;
    goal: the longest wait <= 50 ms, less the processor time the machine's host took meanwhile
    (on a virtual machine whose host stops its processors for 100 ms at a time when they are
    busy, /proc/stat's "steal": no program inside the machine can answer then; both figures are
    printed);
  - the time from the window showing until every thumbnail is made (its status bar stops counting
    "thumbnails to make"), in a second opening with the probe only reading the status bar (its
    messages would take processor time from the thumbnails), against `djpeg -scale 1/8` over the
    same photos on as many processes as there are processors, timed before and after the Maker
    (their mean); goal: <= 1.5 x djpeg;
  - Try it (F5) at once: from F5 to the first picture on the screen, at the first F5 right after
    the folder opened and again after one caption was typed; goal <= 3 s each;
  - saving: the first Save (Ctrl+S, through the save dialog) until the file is written, against
    native picpack over the same photos with the same options (goal: no slower), and a second
    Save after one caption changed (Ctrl+S, no dialog) until the file is written again; goal <= 2 s.
The photos are N hard links to four 6000x4000 (24 MP) photo-like JPEGs made once into
build/bench-maker (each is decoded on its own; the files stay in the page cache for both).
With --show N, instead: a screensaver of N small pictures (made by the native picpack) opened
with Ctrl+O: the time from the window's new title to the first thumbnail on the screen (goal
<= 1 s), the longest wait of the window's thread from then until every thumbnail is made (goal
<= 1 s; the same probe), and the Maker's peak memory (VmHWM; goal <= 300 MB for 8,000). --maker
EXE measures another build of PicShowMaker.exe (an earlier one, to compare).
Usage: python3 scripts/bench-maker.py [--photos N]   (default 200)
       python3 scripts/bench-maker.py --show N [--maker EXE]
"""
import argparse
import glob
import os
import shutil
import subprocess
import sys
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))

from harness import DIST, SAVER_TITLE, WINE, Session, Shot, build_tool, wait_until  # noqa: E402

WORK = os.path.join(ROOT, "build", "bench-maker")
BASES = 4


def photos(count):
    """The folder of `count` photos, hard links to the base photos (made once)."""
    for seed in range(1, BASES + 1):
        base = os.path.join(WORK, f"base{seed}.jpg")
        if not os.path.exists(base):
            print(f"making a 6000x4000 test photo (once, about a minute): {base}", flush=True)
            subprocess.run(["convert", "-seed", str(seed), "-size", "6000x4000", "plasma:fractal",
                            "-quality", "92", base + ".tmp.jpg"], check=True)
            os.replace(base + ".tmp.jpg", base)
    folder = os.path.join(WORK, f"photos{count}")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for n in range(count):
        os.link(os.path.join(WORK, f"base{n % BASES + 1}.jpg"), os.path.join(folder, f"photo{n:04d}.jpg"))
    return folder


def djpeg_seconds(folder):
    files = sorted(os.path.join(folder, f) for f in os.listdir(folder))
    start = time.monotonic()
    subprocess.run(["xargs", "-0", "-n", "1", "-P", str(os.cpu_count()), "djpeg", "-scale", "1/8",
                    "-outfile", os.devnull], input="\0".join(files).encode(), check=True)
    return time.monotonic() - start


def windows(path):
    return "Z:" + path.replace("/", "\\")


def picpack_seconds(session, folder, output):
    """picpack.exe under Wine, as the Maker runs, over the same photos with the same options
    (fit 3840x2160, quality 90: both programs' defaults)."""
    start = time.monotonic()
    subprocess.run([WINE, os.path.join(DIST, "picpack.exe"), "-q", "-e", windows(os.path.join(DIST, "PicShow.scr")),
                    "-o", windows(output), windows(folder)], env=session.env, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=1800)
    return time.monotonic() - start


def first_picture_seconds(session, wid):
    """Presses F5 and times until the show's window is up and part of a picture stands on the
    screen (the photos are colourful, the background black); ends the show again."""
    start = time.monotonic()
    session.key(wid, "F5")

    def shown():
        if not session.find_windows(SAVER_TITLE):
            return None
        shot = Shot.grab(session)
        return shot.count(0, 0, shot.width, shot.height, lambda p: max(p) > 60) > 1000 or None
    seen = wait_until(shown, 120, interval=0.05)
    took = time.monotonic() - start
    saver = session.find_windows(SAVER_TITLE)
    if saver:
        session.key(saver[0], "Escape")
        wait_until(lambda: not session.find_windows(SAVER_TITLE), 30)
    return took if seen else -1.0


def type_caption(session, wid, text):
    """Selects the first picture (Home in the storyboard) and types into its caption box."""
    session.key(wid, "alt+c")  # the caption box's access key
    session.xdotool("type", "--delay", "30", text)
    time.sleep(0.5)


def status_text(session, wintext, titles):
    """The status bar of the Maker's window, found by any of its titles (the unsaved mark comes
    and goes)."""
    for title in titles:
        r = session.wine(wintext, title)
        text = next((line.split("\t", 1)[1] for line in r.stdout.splitlines()
                     if line.startswith("msctls_statusbar32\t")), None)
        if text is not None:
            return text
    return ""


def saved_seconds(session, wintext, titles, wid, path, keys, dialog_path=None):
    """Times a save from the key that starts it (Ctrl+S, or Return in the save dialog) until the
    file is written anew (renamed into place), and until the save has ended (the status bar says
    "Saved"; the pictures it made are then in the cache)."""
    before = os.stat(path).st_mtime_ns if os.path.exists(path) else 0
    start = time.monotonic()
    session.key(wid, *keys)
    if dialog_path:
        dialog = session.wait_window("Save screensaver", 30)
        session.key(dialog, "Home", "shift+End")
        session.xdotool("type", "--delay", "10", dialog_path)
        start = time.monotonic()
        session.key(dialog, "Return")
    written = wait_until(lambda: os.path.exists(path) and os.stat(path).st_mtime_ns != before, 900, interval=0.05)
    in_place = time.monotonic() - start if written else -1.0
    ended = wait_until(lambda: status_text(session, wintext, titles).startswith("Saved"), 300, interval=0.1)
    return in_place, (time.monotonic() - start if ended else -1.0)


def try_and_save(session, tools, wintext, folder, name, count):
    """F5 right after the folder opens, F5 after a caption, a first and a second Save."""
    maker = session.start_program(os.path.join(tools, "PicShowMaker.exe"), windows(folder))
    try:
        wid = session.wait_window(f"{name} \u2014 PicShow Maker", 60)
        time.sleep(1)
        cold = first_picture_seconds(session, wid)
        # The storyboard's first picture selected, one caption typed.
        x, y, w, h = session.window_geometry(wid)
        session.click(x + 90, y + 85)
        time.sleep(0.5)
        type_caption(session, wid, "Lake")
        edited = first_picture_seconds(session, wid)
        output = session.drive_c("out", "Bench.scr")
        os.makedirs(os.path.dirname(output), exist_ok=True)
        suffix = " \u2014 PicShow Maker"
        first = saved_seconds(session, wintext, [f"*{name}{suffix}", f"Bench{suffix}"], wid, output, ["ctrl+s"],
                              session.windows_path(output))
        type_caption(session, wid, "!")
        second = saved_seconds(session, wintext, [f"*Bench{suffix}", f"Bench{suffix}"], wid, output, ["ctrl+s"])
        return cold, edited, first, second
    finally:
        maker.kill()
        maker.wait()


def verdict(met):
    return "met" if met else "not met"


def show_opening(count, maker):
    """Opens a show of `count` small pictures as the Wine test does, and prints its figures."""
    from test_maker_big import MakerBigShowTest, OpenedShow, big_show

    class Driver(MakerBigShowTest):
        def runTest(self):
            pass
    Driver.setUpClass()
    try:
        if maker:
            shutil.copy(maker, os.path.join(Driver.tools, "PicShowMaker.exe"))
        driver = Driver()
        saver = big_show(Driver.s, "Big", count)
        opened = OpenedShow(driver, saver, "Big", count, seconds=600)
        driver.doCleanups()
    finally:
        Driver.tearDownClass()
    probe = opened.probe
    ready = float(probe["ready_s"])
    longest = float(probe["max_ms"])
    print(f"PicShow Maker opening a show of {count} small pictures ({maker or 'dist/PicShowMaker.exe'}), "
          f"{os.cpu_count()} processors")
    if opened.first_paint_s < 0:
        print("  the first thumbnail was not on the screen within 600 s: not met")
    else:
        print(f"  first thumbnail on the screen {opened.first_paint_s:.2f} s after the show's title "
              f"(goal <= 1 s): {verdict(opened.first_paint_s <= 1)}")
    print("  every thumbnail made: " + (f"{ready:.2f} s" if ready >= 0 else "not within 600 s"))
    if int(probe["replies"]) == 0:
        print("  window's thread: no answer to the first message within 60 s: not met")
    else:
        print(f"  window's thread, longest wait: {longest:.1f} ms at {probe['max_at_s']} s "
              f"({probe['over50']} of {probe['replies']} answers over 50 ms; the five longest {probe['slowest']}) "
              f"(goal <= 1000 ms): {verdict(longest <= 1000)}")
    print(f"  peak memory {opened.peak_mb:.0f} MB (goal <= 300 MB): {verdict(opened.peak_mb <= 300)}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--photos", type=int, default=200)
    parser.add_argument("--show", type=int, default=0)
    parser.add_argument("--maker", default="")
    args = parser.parse_args()
    if args.show:
        show_opening(args.show, args.maker)
        return
    os.makedirs(WORK, exist_ok=True)
    folder = photos(args.photos)
    name = os.path.basename(folder)
    session = Session().start()
    try:
        probe = build_tool("makerprobe.c", "makerprobe.exe", unicode=True)
        tools = session.drive_c("maker")
        os.makedirs(tools)
        for program in ("PicShowMaker.exe", "PicShow.scr", "Setup.exe"):
            shutil.copy(os.path.join(DIST, program), tools)
        before = djpeg_seconds(folder)
        title = f"{name} \u2014 PicShow Maker"

        def open_folder(*probe_options):
            prober = subprocess.Popen([WINE, probe, title, str(args.photos), "600", *probe_options],
                                      env=session.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                      text=True)
            time.sleep(1)  # the probe is looking for the window before the Maker starts
            maker = session.start_program(os.path.join(tools, "PicShowMaker.exe"),
                                          "Z:" + folder.replace("/", "\\"))
            out, _ = prober.communicate(timeout=700)
            maker.kill()
            maker.wait()
            return dict(kv.split("=") for kv in out.split())
        values = open_folder()
        ready = float(open_folder("--status-only")["ready_s"])
        after = djpeg_seconds(folder)
        # The prepared pictures of earlier runs are not there: Try it and the first save start cold.
        for cache in glob.glob(session.drive_c("users", "**", "PicShow Maker"), recursive=True):
            shutil.rmtree(cache, ignore_errors=True)
        wintext = build_tool("wintext.c", "wintext.exe", unicode=True)
        cold, edited, first, second = try_and_save(session, tools, wintext, folder, name, args.photos)
        picpack = picpack_seconds(session, folder, os.path.join(WORK, "picpack.scr"))
    finally:
        session.stop()
    longest = float(values["max_ms"])
    djpeg = (before + after) / 2
    print(f"PicShow Maker opening {args.photos} photos of 6000x4000 (hard links to {BASES}), "
          f"{os.cpu_count()} processors")
    own = float(values["max_own_ms"])
    print(f"  window's thread, longest wait: {longest:.1f} ms, {values['max_at_s']} s after the window showed "
          f"({values['over50']} of {values['replies']} answers over 50 ms)")
    print(f"  the five longest (ms@s after the window showed/processor time the host took meanwhile): "
          f"{values['slowest']}")
    print(f"  longest wait less the time the host took from the machine's processors: {own:.1f} ms "
          f"(goal <= 50 ms): {verdict(own <= 50)}")
    if ready < 0:
        print("  the thumbnails were not all made within 600 s: not met")
        return
    print(f"  every thumbnail made {ready:.2f} s after the window showed (probed: {float(values['ready_s']):.2f} s)")
    print(f"  djpeg -scale 1/8 on {os.cpu_count()} processes: {before:.2f} s before, {after:.2f} s after")
    print(f"  Maker / djpeg: {ready / djpeg:.2f} (goal <= 1.5): {verdict(ready <= 1.5 * djpeg)}")
    print(f"  Try it right after opening: first picture {cold:.2f} s after F5 (goal <= 3 s): "
          f"{verdict(0 <= cold <= 3)}")
    print(f"  Try it after one caption: first picture {edited:.2f} s after F5 (goal <= 3 s): "
          f"{verdict(0 <= edited <= 3)}")
    print(f"  first Save: the file in place {first[0]:.2f} s, the save ended {first[1]:.2f} s; picpack.exe over "
          f"the same photos: {picpack:.2f} s (goal: no slower): {verdict(0 <= first[0] <= picpack)}")
    print(f"  second Save after one caption: the file in place {second[0]:.2f} s, the save ended {second[1]:.2f} s "
          f"(goal <= 2 s): {verdict(0 <= second[0] <= 2)}")


if __name__ == "__main__":
    main()
