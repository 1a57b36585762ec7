"""The engine's transition figures at a screen size, under Wine on Xvfb: runs a show of
stretched photos whose pictures play the given effects, with PICSHOW_FRAME_STATS set, and
prints each transition's line (copies, frames, duration, the window thread's processor time, the
longest frame, the time in each step of the frames) with Xvfb's processor time over it.
The first effect plays twice more first, to warm up; every picture has a transition.

    python3 tests/e2e/frame_stats.py WIDTH HEIGHT EFFECT [EFFECT...]
"""
import os
import sys
import time

from harness import Session, install_saver, photo_jpeg, settings_text, start_saver, stop_saver


def cpu_ms(pid):
    fields = open(f"/proc/{pid}/stat").read().split(")")[1].split()
    return (int(fields[11]) + int(fields[12])) * 1000 / os.sysconf("SC_CLK_TCK")


def main():
    width, height = int(sys.argv[1]), int(sys.argv[2])
    effects = sys.argv[3:]
    played = [effects[0], effects[0]] + effects
    s = Session(width, height).start()
    try:
        pics = os.path.join(s.tmp, "pics")
        os.makedirs(pics)
        pictures = [photo_jpeg(pics, f"p{i}.jpg", 640, 360, seed=i) for i in range(len(played))]
        images = [dict(LOCAL="0", WAIT="02", SIZE="0", TRANSITION=e, CAPTION="") for e in played]
        path = install_saver(s, "FrameStats.scr", pictures,
                             settings=settings_text(len(images), images=images))
        stats = s.drive_c("stats.txt")
        s.env["PICSHOW_FRAME_STATS"] = s.windows_path(stats)
        proc, wid = start_saver(s, path)
        before, lines = cpu_ms(s.xvfb.pid), []
        end = time.time() + 8 + 4 * len(played)
        while time.time() < end and len(lines) < len(played):
            time.sleep(0.05)
            new = open(stats).read().splitlines() if os.path.exists(stats) else []
            if len(new) > len(lines):
                now = cpu_ms(s.xvfb.pid)
                for line in new[len(lines):]:
                    print(line, "xvfb_ms=%d" % (now - before))
                before, lines = now, new
        stop_saver(s, proc, wid)
    finally:
        s.stop()


if __name__ == "__main__":
    main()
