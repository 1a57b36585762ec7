#!/usr/bin/env python3
"""The demo walks the road a user walks: packs a screensaver from real photos (Debian's
mate-backgrounds), wraps it in a setup file, runs that Setup, installs, and runs the installed
screensaver from the Windows directory, as SYSTEM.INI now names it. Then PicShow Maker opens the
same photos, the window in which a show is made without a command line.

With an X display ($DISPLAY that answers) it all runs there: press Start in the install dialog,
then a key or a click ends the screensaver. Without one it runs on a private virtual display
(with a window manager, as on a desktop), presses Start itself, saves screenshots of each screen
under build/demo/ (the Maker's window in shot-5-maker.png) and says where they are.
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


def make_setup(saver):
    """Wraps the screensaver in a setup file, with a title and a logo made from its first photo."""
    target = os.path.join(OUT, "DemoSetup.exe")
    subprocess.run([PICPACK, "setup", "--setup", os.path.join(ROOT, "dist", "Setup.exe"),
                    "--payload", saver, "--title", "PicShow demo: nature", "--name", "DEMO.SCR",
                    "-o", target], check=True)
    return target


def installed_saver(session):
    """The screensaver SYSTEM.INI names, as Windows would start it, or None."""
    with open(session.drive_c("windows", "system.ini"), encoding="latin-1") as f:
        for line in f:
            if line.startswith("SCRNSAVE.EXE="):
                return line.split("=", 1)[1].strip()
    return None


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


def keep(session, name):
    shot = session.screenshot(name)
    shutil.copy(shot, os.path.join(OUT, name))


def maker_window(session):
    """Starts PicShow Maker with the demo's photos, waits until their thumbnails are made, selects
    them all (the first one's effect preview plays) and keeps a screenshot of the window."""
    pictures = os.path.join(OUT, "pictures")
    proc = session.start_program(os.path.join(ROOT, "dist", "PicShowMaker.exe"), "Z:" + pictures.replace("/", "\\"))
    title = "pictures \u2014 PicShow Maker"
    wid = session.wait_window(title, 30)
    if not wid:
        print("PicShow Maker's window did not open.")
        return False
    wintext = harness.build_tool("wintext.c", "wintext.exe", unicode=True)

    def thumbnails_made():
        status = session.wine(wintext, title).stdout
        return "msctls_statusbar32" in status and "thumbnails to make" not in status
    harness.wait_until(thumbnails_made, 60, 0.5)
    session.key(wid, "ctrl+a", "alt+p")  # every picture selected; Play: the first one's effect
    time.sleep(0.7)
    keep(session, "shot-5-maker.png")
    proc.kill()
    proc.wait()
    return True


def main():
    os.makedirs(OUT, exist_ok=True)
    saver = make_package()
    setup = make_setup(saver)
    if display_answers():
        s = ExistingDisplay().start()
        try:
            print(f"Running {setup} on {os.environ['DISPLAY']}: press Start to install.")
            s.start_program(setup).wait()
            installed = installed_saver(s)
            if not installed:
                print("Nothing was installed.")
                return 0
            print(f"Showing {installed}: press a key or click to end it.")
            s.start_program(installed, "/s").wait()
            print("Now PicShow Maker with the same photos: close its window to end the demo.")
            s.start_program(os.path.join(ROOT, "dist", "PicShowMaker.exe"),
                            "Z:" + os.path.join(OUT, "pictures").replace("/", "\\")).wait()
        finally:
            s.stop()
        return 0

    s = harness.Session(window_manager=True).start()
    try:
        # The dialogs ask for Gulim, as Korean Windows has it; here Nanum Gothic stands in.
        s.reg_add(r"HKCU\Software\Wine\Fonts\Replacements", "굴림", "REG_SZ", "NanumGothic")
        for old in os.listdir(OUT):
            if old.startswith("shot-"):
                os.remove(os.path.join(OUT, old))
        print(f"No X display: running {setup} on a virtual {s.width}x{s.height} display.")
        proc = s.start_program(setup)
        if harness.wait_until(lambda: s.find_windows("설치"), 30, 0.01):
            time.sleep(0.3)
            keep(s, "shot-1-splash.png")
        dialog = s.wait_window("Lumora", 30)
        if not dialog:
            print("The install dialog did not open.")
            return 1
        time.sleep(1)
        keep(s, "shot-2-backdrop-and-dialog.png")
        s.key(dialog, "Return")  # Start
        box = s.wait_window("Demosetup", 60)
        keep(s, "shot-3-install-complete.png")
        if box:
            s.key(box, "Return")
        print(f"Setup ended with code {s.wait_exit(proc, 30)}.")
        installed = installed_saver(s)
        if not installed:
            print("Nothing was installed.")
            return 1
        print(f"SYSTEM.INI names {installed}; running it as the screensaver.")
        saver_proc = s.start_program(installed, "/s")
        wid = s.wait_window("PicMainForm")
        begin = time.time()
        n = 0
        while time.time() - begin < 20 and saver_proc.poll() is None:
            time.sleep(1.5)
            keep(s, f"shot-4-show-{n:02d}.png")
            n += 1
        if wid:
            s.key(wid, "space")
        code = s.wait_exit(saver_proc, 10)
        print(f"The screensaver ended with code {code}; now PicShow Maker with the same photos.")
        maker = maker_window(s)
        print(f"Saved the screens in {OUT} (shot-1-splash.png ... shot-4-show-{n - 1:02d}.png"
              f"{', shot-5-maker.png' if maker else ''}).")
    finally:
        s.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
