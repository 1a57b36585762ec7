"""Wine end-to-end harness: a private Xvfb display and WINEPREFIX, starting the Windows programs,
finding their windows by title, screenshots, keys and clicks, and waiting for exits.

Everything started here is tracked by pid and stopped by pid; nothing else is touched.
"""
import contextlib
import fcntl
import os
import shutil
import signal
import struct
import subprocess
import tempfile
import time
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
DIST = os.path.join(ROOT, "dist")
BUILD = os.path.join(ROOT, "build")
# The cached prefix every session copies; PICSHOW_PREFIX_TEMPLATE names another one (made on first
# use), e.g. to run the tests against a prefix of their own.
PREFIX_TEMPLATE = os.environ.get("PICSHOW_PREFIX_TEMPLATE") or os.path.join(BUILD, "wineprefix")
WINE = shutil.which("wine64") or "/usr/lib/wine/wine64"
WINESERVER = shutil.which("wineserver") or "/usr/lib/wine/wineserver64"
SCREEN_W, SCREEN_H = 1024, 768


def _free_display():
    for n in range(90, 200):
        if not os.path.exists(f"/tmp/.X11-unix/X{n}") and not os.path.exists(f"/tmp/.X{n}-lock"):
            return n
    raise RuntimeError("no free X display")


def _owns_display(proc, n):
    """Whether the X server proc holds display n: its pid is in the display's lock file."""
    try:
        with open(f"/tmp/.X{n}-lock") as f:
            return int(f.read().strip() or 0) == proc.pid
    except (OSError, ValueError):
        return False


@contextlib.contextmanager
def _locked(path):
    """Holds an exclusive lock on the file path (made if missing) while the block runs."""
    with open(path, "a") as f:
        fcntl.flock(f, fcntl.LOCK_EX)
        try:
            yield
        finally:
            fcntl.flock(f, fcntl.LOCK_UN)


def start_x_server(command, env=None):
    """Starts an X server (command(n) gives its arguments for display n) on a free display and
    returns (process, n). Test sessions running at the same time (parallel workers) pick their
    displays one after another under a lock, each waiting until its server holds the display.
    Test runs that do not take the lock may pick displays too: a server that finds its display
    taken ends at once, and the next free display is tried."""
    for _ in range(20):
        with _locked("/tmp/.picshow-e2e-display.lock"):
            n = _free_display()
            proc = subprocess.Popen(command(n), env=env, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL, start_new_session=True)
            end = time.time() + 30
            while time.time() < end and proc.poll() is None:
                if os.path.exists(f"/tmp/.X11-unix/X{n}") and _owns_display(proc, n):
                    return proc, n
                time.sleep(0.05)
        if proc.poll() is None:
            proc.kill()
        proc.wait()
    raise RuntimeError("could not start an X server")


class Session:
    """One Xvfb server and one Wine prefix (a copy of the cached one) for a group of tests."""

    def __init__(self, width=SCREEN_W, height=SCREEN_H, window_manager=False):
        """window_manager: run openbox on the display, for programs whose windows rely on one
        (maximized windows, title bars in screenshots)."""
        self.width, self.height = width, height
        self.window_manager = window_manager
        self.procs = []
        self.tmp = tempfile.mkdtemp(prefix="picshow-e2e-")
        self.display = None
        self.xvfb = None
        self.wineserver_started = False

    # ---- life cycle -------------------------------------------------------------------------
    def start(self):
        self.xvfb, n = start_x_server(lambda n: [
            "Xvfb", f":{n}", "-screen", "0", f"{self.width}x{self.height}x24", "-nolisten", "tcp"])
        self.display = f":{n}"
        if self.window_manager:
            self.procs.append(subprocess.Popen(
                ["openbox", "--sm-disable"], env=dict(os.environ, DISPLAY=self.display),
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True))
        ensure_prefix()
        self.prefix = os.path.join(self.tmp, "prefix")
        # -H: the template may be a symbolic link to a shared cache; copy what it points to.
        subprocess.run(["cp", "-a", "-H", PREFIX_TEMPLATE, self.prefix], check=True)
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
        """(x, y, width, height) of a window's client area on the screen. xwininfo gives the
        absolute position also when a window manager has put the window into its frame."""
        out = subprocess.run(["xwininfo", "-id", str(wid)], env=self.env, stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, text=True, timeout=30).stdout
        vals = {}
        for line in out.splitlines():
            key, _, value = line.strip().partition(":")
            vals[key] = value.strip()
        return (int(vals["Absolute upper-left X"]), int(vals["Absolute upper-left Y"]),
                int(vals["Width"]), int(vals["Height"]))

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


class SessionTestCase(unittest.TestCase):
    """Tests that share one session (cls.s), started before the first and stopped after the last,
    with a folder for their pictures (cls.pics). A class needing another kind of session
    overrides new_session."""

    @classmethod
    def new_session(cls):
        return Session()

    @classmethod
    def setUpClass(cls):
        cls.s = cls.new_session().start()
        cls.pics = os.path.join(cls.s.tmp, "pics")
        os.makedirs(cls.pics, exist_ok=True)

    @classmethod
    def tearDownClass(cls):
        cls.s.stop()


def ensure_prefix():
    """Creates the cached Wine prefix under build/ once (wineboot takes a few seconds); sessions
    starting at the same time wait for the one that makes it."""
    marker = os.path.join(PREFIX_TEMPLATE, ".picshow-ready")
    if os.path.exists(marker):
        return
    os.makedirs(os.path.dirname(PREFIX_TEMPLATE), exist_ok=True)
    with _locked(PREFIX_TEMPLATE.rstrip("/") + ".lock"):
        if not os.path.exists(marker):
            _make_prefix(marker)


def _make_prefix(marker):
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


# ---- screenshots as pixel arrays ---------------------------------------------------------------
class Shot:
    """A screenshot's pixels in memory, for colour measurements over many pixels."""

    def __init__(self, png=None, data=None, width=None, height=None):
        """From a PNG file, or from raw RGB bytes of the given size."""
        self.path = png
        if png is not None:
            size = subprocess.run(["identify", "-format", "%w %h", png], stdout=subprocess.PIPE,
                                  text=True, check=True).stdout.split()
            width, height = int(size[0]), int(size[1])
            data = subprocess.run(["convert", png, "-depth", "8", "rgb:-"],
                                  stdout=subprocess.PIPE, check=True).stdout
        self.width, self.height, self.data = width, height, data

    @classmethod
    def grab(cls, session, x=0, y=0, w=None, h=None):
        """A rectangle of the session's screen, straight from the X server (about 0.15 s);
        coordinates of the result are relative to the rectangle."""
        w = session.width - x if w is None else w
        h = session.height - y if h is None else h
        data = subprocess.run(["import", "-window", "root", "-crop", f"{w}x{h}+{x}+{y}",
                               "-depth", "8", "rgb:-"], env=session.env, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, check=True, timeout=30).stdout
        return cls(data=data, width=w, height=h)

    def px(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.data[i:i + 3])

    def mean(self, x, y, w, h, step=1):
        """Mean (r, g, b) of a rectangle, sampling every step-th pixel in both directions."""
        sums, n = [0, 0, 0], 0
        for yy in range(y, y + h, step):
            row = 3 * yy * self.width
            for xx in range(x, x + w, step):
                i = row + 3 * xx
                sums[0] += self.data[i]
                sums[1] += self.data[i + 1]
                sums[2] += self.data[i + 2]
                n += 1
        return tuple(s // max(n, 1) for s in sums)

    def bbox(self, colour, tol=40):
        """(left, top, width, height) of the pixels close to colour, or None."""
        rows = []
        cols_min, cols_max = self.width, -1
        for y in range(self.height):
            row = 3 * y * self.width
            hit = False
            for x in range(self.width):
                i = row + 3 * x
                if (abs(self.data[i] - colour[0]) <= tol and abs(self.data[i + 1] - colour[1]) <= tol
                        and abs(self.data[i + 2] - colour[2]) <= tol):
                    hit = True
                    cols_min = min(cols_min, x)
                    cols_max = max(cols_max, x)
            if hit:
                rows.append(y)
        if not rows:
            return None
        return cols_min, rows[0], cols_max - cols_min + 1, rows[-1] - rows[0] + 1

    def count(self, x, y, w, h, match):
        """How many pixels of a rectangle satisfy match((r, g, b))."""
        n = 0
        for yy in range(y, y + h):
            row = 3 * yy * self.width
            for xx in range(x, x + w):
                i = row + 3 * xx
                if match(tuple(self.data[i:i + 3])):
                    n += 1
        return n

    def count_bright(self, x, y, w, h, level=200):
        """How many pixels of a rectangle have all three channels at level or above."""
        return self.count(x, y, w, h, lambda p: min(p) >= level)


# ---- test material: small Windows tools, pictures, screensaver files ---------------------------
FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures")
TOOLS = os.path.join(BUILD, "e2e-tools")
PICPACK = os.path.join(BUILD, "native", "tools", "picpack", "picpack")
MINGW_CC = shutil.which("x86_64-w64-mingw32-gcc-posix") or "x86_64-w64-mingw32-gcc"


def build_tool(source, output, dll=False, libs=(), unicode=False):
    """Compiles fixtures/<source> with mingw-w64 into build/e2e-tools/<output>, unless the output
    is already newer than the source. Returns the output path."""
    src = os.path.join(FIXTURES, source)
    out = os.path.join(TOOLS, output)
    if os.path.exists(out) and os.path.getmtime(out) >= os.path.getmtime(src):
        return out
    os.makedirs(TOOLS, exist_ok=True)
    tmp = f"{out}.{os.getpid()}.tmp"
    cmd = [MINGW_CC, "-O2", "-s", "-static", "-o", tmp, src]
    if dll:
        cmd.insert(1, "-shared")
    if unicode:
        cmd.insert(1, "-municode")
    cmd += [f"-l{lib}" for lib in libs]
    subprocess.run(cmd, check=True)
    os.replace(tmp, out)
    return out


def write_bmp24(path, width, height, colour_at):
    """A bottom-up, uncompressed 24-bit BMP; colour_at(x, y) gives (r, g, b), y = 0 on top."""
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in range(height):
        row = b"".join(bytes(colour_at(x, y)[::-1]) for x in range(width))
        rows.append(row + b"\0" * (stride - len(row)))
    pixels = b"".join(reversed(rows))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + pixels)
    return path


def flat_jpeg(directory, name, colour, width, height):
    """A JPEG of one flat colour (r, g, b)."""
    path = os.path.join(directory, name)
    r, g, b = colour
    subprocess.run(["convert", "-size", f"{width}x{height}", f"xc:rgb({r},{g},{b})",
                    "-quality", "95", path], check=True)
    return path


def photo_jpeg(directory, name, width, height, seed=1):
    """A photo-like JPEG (plasma fractal) of the given size."""
    path = os.path.join(directory, name)
    subprocess.run(["convert", "-seed", str(seed), "-size", f"{width}x{height}", "plasma:fractal",
                    "-quality", "90", path], check=True)
    return path


def make_saver(output, pictures, *options, engine=None):
    """Writes a screensaver file with picpack: the engine followed by a package of pictures."""
    os.makedirs(os.path.dirname(output), exist_ok=True)
    subprocess.run([PICPACK, "--engine", engine or os.path.join(DIST, "PicShow.scr"),
                    "--output", output, *options, *pictures],
                   check=True, stdout=subprocess.DEVNULL)
    return output


def settings_text(count, background="clBlack", caption="", images=(), extra_global=""):
    """An INI settings text; images is a list of dicts with LOCAL/WAIT/SIZE/TRANSITION/CAPTION."""
    lines = ["[HEADER]", f"COUNT={count}", "[GLOBALSET]", f"BACKGROUNDCOLOR={background}",
             f"CAPTION={caption}"]
    if extra_global:
        lines.append(extra_global)
    for n, image in enumerate(images):
        lines.append(f"[Image{n}]")
        lines += [f"{k}={v}" for k, v in image.items()]
    return "\r\n".join(lines) + "\r\n"


def silent_wave(path, seconds=1.0, rate=8000):
    """A mono 8-bit WAVE file of silence."""
    import wave
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(1)
        w.setframerate(rate)
        w.writeframes(b"\x80" * int(rate * seconds))
    return path


def wait_until(predicate, timeout, interval=0.1):
    """Polls predicate until it is true or the timeout passes; returns its last value."""
    end = time.time() + timeout
    value = predicate()
    while not value and time.time() < end:
        time.sleep(interval)
        value = predicate()
    return value


# ---- running a screensaver ---------------------------------------------------------------------
SAVER_TITLE = "PicMainForm"


def install_saver(session, name, pictures, *options, settings=None):
    """Writes the screensaver file C:\\saver\\<name> into the session's prefix. settings, when
    given, is the INI text to carry instead of one made from the options."""
    if settings is not None:
        ini = os.path.join(session.tmp, name + ".ini")
        with open(ini, "w", newline="") as f:
            f.write(settings)
        options = (*options, "--settings", ini)
    return make_saver(session.drive_c("saver", name), pictures, *options)


def start_saver(session, path, timeout=20):
    """Starts a screensaver file in saver mode; returns (process, window id or None)."""
    before = set(session.find_windows(SAVER_TITLE))
    proc = session.start_program(path, "/s")
    end = time.time() + timeout
    while time.time() < end:
        new = [w for w in session.find_windows(SAVER_TITLE) if w not in before]
        if new:
            return proc, new[0]
        time.sleep(0.1)
    return proc, None


def nearest(colour, palette):
    """The key of palette (name -> (r, g, b)) whose colour is nearest to colour."""
    return min(palette, key=lambda k: sum((a - b) ** 2 for a, b in zip(colour, palette[k])))


def settled_screen(session, ready=lambda shot: True, timeout=15, interval=0.25):
    """Grabs the screen until ready(shot) holds for two grabs in a row that are identical (the
    transition has ended); returns that grab, or the last one when the timeout passes."""
    end = time.time() + timeout
    previous = None
    while True:
        shot = Shot.grab(session)
        if ready(shot) and previous is not None and previous.data == shot.data:
            return shot
        previous = shot if ready(shot) else None
        if time.time() > end:
            return shot
        time.sleep(interval)


def save_shot(session, shot, name):
    """Writes a grabbed Shot as build/e2e-shots/<name> (PNG) for a person to look at."""
    raw = os.path.join(session.tmp, name + ".rgb")
    with open(raw, "wb") as f:
        f.write(shot.data)
    png = os.path.join(session.tmp, name)
    subprocess.run(["convert", "-size", f"{shot.width}x{shot.height}", "-depth", "8", f"rgb:{raw}",
                    png], check=True)
    return session.keep(png, name)


def decoded_jpeg(path, width=None, height=None):
    """A JPEG decoded by ImageMagick as a Shot, resized with nearest-neighbour sampling to
    width x height when given."""
    cmd = ["convert", path]
    if width:
        cmd += ["-filter", "point", "-resize", f"{width}x{height}!"]
    size = subprocess.run(["identify", "-format", "%w %h", path], stdout=subprocess.PIPE, text=True,
                          check=True).stdout.split()
    w, h = (width, height) if width else (int(size[0]), int(size[1]))
    data = subprocess.run(cmd + ["-depth", "8", "rgb:-"], stdout=subprocess.PIPE, check=True).stdout
    return Shot(data=data, width=w, height=h)


def mean_difference(shot, x, y, reference, step=3):
    """Mean absolute channel difference between reference and the area of shot at (x, y)."""
    total, n = 0, 0
    for ry in range(0, reference.height, step):
        for rx in range(0, reference.width, step):
            a = shot.px(x + rx, y + ry)
            b = reference.px(rx, ry)
            total += abs(a[0] - b[0]) + abs(a[1] - b[1]) + abs(a[2] - b[2])
            n += 3
    return total / max(n, 1)


def stop_saver(session, proc, wid, key="Escape", timeout=20):
    """Presses key in the saver and returns its exit code; a saver that is still running after
    the timeout is killed (so that it cannot disturb later tests) and None is returned."""
    if proc.poll() is not None:
        return proc.returncode
    session.key(wid, key)
    code = session.wait_exit(proc, timeout)
    if code is None:
        try:
            os.killpg(proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        proc.wait()
    return code
