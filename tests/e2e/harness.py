"""Wine end-to-end harness: a private Xvfb display and WINEPREFIX, starting the Windows programs,
finding their windows by title, screenshots, keys and clicks, and waiting for exits.

Everything started here is tracked by pid and stopped by pid; nothing else is touched.
"""
import os
import shutil
import signal
import subprocess
import tempfile
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
DIST = os.path.join(ROOT, "dist")
BUILD = os.path.join(ROOT, "build")
PREFIX_TEMPLATE = os.path.join(BUILD, "wineprefix")
WINE = shutil.which("wine64") or "/usr/lib/wine/wine64"
WINESERVER = shutil.which("wineserver") or "/usr/lib/wine/wineserver64"
SCREEN_W, SCREEN_H = 1024, 768


def _free_display():
    for n in range(90, 200):
        if not os.path.exists(f"/tmp/.X11-unix/X{n}") and not os.path.exists(f"/tmp/.X{n}-lock"):
            return n
    raise RuntimeError("no free X display")


class Session:
    """One Xvfb server and one Wine prefix (a copy of the cached one) for a group of tests."""

    def __init__(self, width=SCREEN_W, height=SCREEN_H):
        self.width, self.height = width, height
        self.procs = []
        self.tmp = tempfile.mkdtemp(prefix="picshow-e2e-")
        self.display = None
        self.xvfb = None
        self.wineserver_started = False

    # ---- life cycle -------------------------------------------------------------------------
    def start(self):
        n = _free_display()
        self.xvfb = subprocess.Popen(
            ["Xvfb", f":{n}", "-screen", "0", f"{self.width}x{self.height}x24", "-nolisten", "tcp"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.display = f":{n}"
        for _ in range(100):
            if os.path.exists(f"/tmp/.X11-unix/X{n}"):
                break
            time.sleep(0.05)
        ensure_prefix()
        self.prefix = os.path.join(self.tmp, "prefix")
        subprocess.run(["cp", "-a", PREFIX_TEMPLATE, self.prefix], check=True)
        self.env = dict(os.environ, DISPLAY=self.display, WINEPREFIX=self.prefix, WINEARCH="win64",
                        WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
        # Start the wineserver first so that the programs' start-up time stays small and even.
        subprocess.run([WINE, "cmd", "/c", "exit"], env=self.env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=120)
        self.wineserver_started = True
        return self

    def stop(self):
        for p in self.procs:
            if p.poll() is None:
                try:
                    os.killpg(p.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
                p.wait()
        if self.wineserver_started:
            subprocess.run([WINESERVER, "-k"], env=self.env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=60)
        if self.xvfb and self.xvfb.poll() is None:
            self.xvfb.terminate()
            self.xvfb.wait()
        shutil.rmtree(self.tmp, ignore_errors=True)

    # ---- paths ------------------------------------------------------------------------------
    def drive_c(self, *parts):
        return os.path.join(self.prefix, "drive_c", *parts)

    def windows_path(self, unix_path):
        """The Windows name of a file under the prefix's C: drive."""
        rel = os.path.relpath(unix_path, os.path.join(self.prefix, "drive_c"))
        return "C:\\" + rel.replace("/", "\\")

    # ---- programs ---------------------------------------------------------------------------
    def start_program(self, path, *args, cwd=None):
        p = subprocess.Popen([WINE, path, *args], env=self.env, cwd=cwd or self.tmp,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                             start_new_session=True)
        self.procs.append(p)
        return p

    def wait_exit(self, proc, timeout=20):
        try:
            return proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None

    def wine(self, *args, timeout=60):
        return subprocess.run([WINE, *args], env=self.env, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=timeout, text=True)

    def reg_add(self, key, name, kind, data):
        return self.wine("reg", "add", key, "/v", name, "/t", kind, "/d", str(data), "/f")

    # ---- X side -----------------------------------------------------------------------------
    def xdotool(self, *args, check=False):
        r = subprocess.run(["xdotool", *args], env=self.env, stdout=subprocess.PIPE,
                           stderr=subprocess.DEVNULL, text=True, timeout=30)
        if check and r.returncode != 0:
            raise RuntimeError(f"xdotool {args} failed")
        return r.stdout.strip()

    def find_windows(self, title):
        out = self.xdotool("search", "--onlyvisible", "--name", f"^{title}$")
        return [int(w) for w in out.split()] if out else []

    def wait_window(self, title, timeout=20):
        end = time.time() + timeout
        while time.time() < end:
            ids = self.find_windows(title)
            if ids:
                return ids[0]
            time.sleep(0.1)
        return None

    def window_geometry(self, wid):
        out = self.xdotool("getwindowgeometry", "--shell", str(wid))
        vals = dict(line.split("=", 1) for line in out.splitlines() if "=" in line)
        return int(vals["X"]), int(vals["Y"]), int(vals["WIDTH"]), int(vals["HEIGHT"])

    def key(self, wid, *keys):
        # Xvfb has no window manager: focus the window, then type to whatever has the focus
        # (events sent to a window id are synthetic, and Wine ignores them).
        self.xdotool("windowfocus", "--sync", str(wid))
        self.xdotool("key", *keys)

    def key_focused(self, *keys):
        self.xdotool("key", *keys)

    def click(self, x, y, button=1):
        self.xdotool("mousemove", str(x), str(y))
        self.xdotool("click", str(button))

    def mousemove(self, x, y):
        self.xdotool("mousemove", str(x), str(y))

    def screenshot(self, name):
        path = os.path.join(self.tmp, name)
        subprocess.run(["import", "-window", "root", path], env=self.env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30)
        return path

    def keep(self, path, name=None):
        """Copies a screenshot to build/e2e-shots for a person to look at."""
        out = os.path.join(BUILD, "e2e-shots")
        os.makedirs(out, exist_ok=True)
        dest = os.path.join(out, name or os.path.basename(path))
        shutil.copy(path, dest)
        return dest


def ensure_prefix():
    """Creates the cached Wine prefix under build/ once (wineboot takes a few seconds)."""
    marker = os.path.join(PREFIX_TEMPLATE, ".picshow-ready")
    if os.path.exists(marker):
        return
    shutil.rmtree(PREFIX_TEMPLATE, ignore_errors=True)
    env = dict(os.environ, WINEPREFIX=PREFIX_TEMPLATE, WINEARCH="win64", WINEDEBUG="-all",
               WINEDLLOVERRIDES="mscoree,mshtml=")
    env.pop("DISPLAY", None)
    subprocess.run([WINE, "wineboot", "--init"], env=env, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=300)
    subprocess.run([WINESERVER, "-w"], env=env, timeout=300)
    open(marker, "w").close()


def pixel(png, x, y):
    """(r, g, b) of one pixel of a screenshot."""
    out = subprocess.run(["convert", png, "-format", f"%[pixel:p{{{x},{y}}}]", "info:"],
                         stdout=subprocess.PIPE, text=True, check=True).stdout
    return parse_colour(out)


def parse_colour(text):
    text = text.strip()
    if text.startswith("srgb(") or text.startswith("rgb("):
        vals = text[text.index("(") + 1:text.index(")")].split(",")
        return tuple(int(float(v.rstrip("%")) * (2.55 if v.endswith("%") else 1)) for v in vals[:3])
    names = {"black": (0, 0, 0), "white": (255, 255, 255), "red": (255, 0, 0), "lime": (0, 255, 0),
             "blue": (0, 0, 255), "navy": (0, 0, 128), "yellow": (255, 255, 0)}
    if text in names:
        return names[text]
    raise ValueError(f"unknown colour {text!r}")


def region_mean(png, x, y, w, h):
    """Mean (r, g, b) of a rectangle of a screenshot, 0..255."""
    out = subprocess.run(["convert", png, "-crop", f"{w}x{h}+{x}+{y}", "+repage", "-resize", "1x1!",
                          "-format", "%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]", "info:"],
                         stdout=subprocess.PIPE, text=True, check=True).stdout
    return tuple(int(v) for v in out.strip().split(","))


def close(a, b, tol=24):
    return all(abs(x - y) <= tol for x, y in zip(a, b))
