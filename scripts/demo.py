#!/usr/bin/env python3
"""The demo: packs a screensaver from real photos (Debian's mate-backgrounds) and shows it.

With an X display ($DISPLAY that answers) the saver runs there, full screen, until a key is
pressed. Without one it runs on a private virtual display, saves a screenshot every 1.5 seconds
for about 25 seconds under build/demo/, and says where they are.
"""
import os
import shutil
import subprocess
import sys
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
import harness  # noqa: E402

PHOTOS = "/usr/share/backgrounds/mate/nature"
OUT = os.path.join(ROOT, "build", "demo")
PICPACK = os.path.join(ROOT, "build", "native", "tools", "picpack", "picpack")

# (photo, centred at its own size?, effect, caption); centred ones are first made smaller.
SHOW = [
    ("Dune.jpg", False, 1, "Dune"),
    ("FreshFlower.jpg", True, 18, "Fresh flower"),
    ("Storm.jpg", False, 35, "Storm"),
    ("LadyBird.jpg", False, 39, "Lady bird"),
    ("GreenMeadow.jpg", True, 26, "Green meadow"),
    ("Aqua.jpg", False, 37, "Aqua"),
    ("YellowFlower.jpg", False, 0, "Yellow flower (a random effect)"),
    ("Garden.jpg", False, 31, "Garden"),
]


def make_package():
    pictures = os.path.join(OUT, "pictures")
    os.makedirs(pictures, exist_ok=True)
    names, lines = [], ["[HEADER]", f"COUNT={len(SHOW) - 1}", "DESKTOPNAME=demo.bmp", "",
                        "[GLOBALSET]", "BACKGROUNDCOLOR=clBlack", "CAPTION=PicShow demo: photos from Debian's mate-backgrounds",
                        "SOUND=", "WAIT=02", "SIZE=0", "TRANSITION=00", ""]
    for n, (photo, centred, effect, caption) in enumerate(SHOW):
        dest = os.path.join(pictures, photo)
        if not os.path.exists(dest):
            size = "640x480" if centred else "1920x1200"
            subprocess.run(["convert", os.path.join(PHOTOS, photo), "-resize", size, "-quality", "88", dest],
                           check=True)
        names.append(dest)
        lines += [f"[Image{n}]", f"NAME={photo}", "LOCAL=1", "WAIT=02", f"SIZE={1 if centred else 0}",
                  f"TRANSITION={effect:02d}", f"CAPTION={caption}", ""]
    settings = os.path.join(OUT, "demo.ini")
    with open(settings, "w", newline="\r\n") as f:
        f.write("\n".join(lines))
    target = os.path.join(OUT, "Demo.scr")
    subprocess.run([PICPACK, "-e", os.path.join(ROOT, "dist", "PicShow.scr"), "-o", target,
                    "--settings", settings, *names], check=True)
    return target


class ExistingDisplay(harness.Session):
    """A session on the display the user already has."""

    def start(self):
        harness.ensure_prefix()
        self.display = os.environ["DISPLAY"]
        self.prefix = os.path.join(self.tmp, "prefix")
        subprocess.run(["cp", "-a", "-H", harness.PREFIX_TEMPLATE, self.prefix], check=True)
        self.env = dict(os.environ, WINEPREFIX=self.prefix, WINEARCH="win64", WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=")
        self.wineserver_started = True
        return self


def display_answers():
    if not os.environ.get("DISPLAY"):
        return False
    return subprocess.run(["xdpyinfo"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0


def main():
    os.makedirs(OUT, exist_ok=True)
    saver = make_package()
    if display_answers():
        s = ExistingDisplay().start()
        try:
            print(f"Showing {saver} on {os.environ['DISPLAY']}: press a key or click to end it.")
            proc = s.start_program(saver, "/s")
            proc.wait()
        finally:
            s.stop()
        return 0

    s = harness.Session().start()
    try:
        for old in os.listdir(OUT):
            if old.startswith("shot-"):
                os.remove(os.path.join(OUT, old))
        print(f"No X display: showing {saver} on a virtual {s.width}x{s.height} display.")
        proc = s.start_program(saver, "/s")
        wid = s.wait_window("PicMainForm")
        start = time.time()
        n = 0
        while time.time() - start < 25 and proc.poll() is None:
            time.sleep(1.5)
            shot = s.screenshot(f"shot-{n:02d}.png")
            shutil.copy(shot, os.path.join(OUT, f"shot-{n:02d}.png"))
            n += 1
        if wid:
            s.key(wid, "space")
        code = s.wait_exit(proc, 10)
        print(f"Saved {n} screenshots in {OUT} (shot-00.png ...); the saver ended with code {code}.")
    finally:
        s.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
