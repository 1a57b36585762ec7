"""Preview mode (/p HWND): the engine draws its preview bitmap, row by row from the top, into a
disabled child window of a host window, as inside Windows' Screen Saver Settings dialog, and ends
when the host closes it or goes away. The host is fixtures/previewhost.c, driven over its stdin."""
import os
import queue
import shutil
import struct
import subprocess
import threading
import time
import unittest

from harness import (DIST, WINE, Session, Shot, build_tool, close, flat_jpeg, make_saver,
                     settings_text,
                     wait_until, write_bmp24)

# Run alone by the runner (runner.py): the reveal is captured every 60 ms and the preview's end is
# timed, which other Wine sessions sharing the processors would disturb.
E2E_SERIAL = True

PACKAGE_OFFSET = 526336
HOST_GREEN = (0, 160, 0)
# The preview bitmap: three bands, 40 x 30 pixels in all, another size than any host window.
BANDS = [(255, 0, 0), (0, 0, 255), (255, 255, 0)]
BITMAP_W, BITMAP_H = 40, 30
HOST_X, HOST_Y = 200, 150
# Generous bounds for a loaded machine; the engine normally needs a fraction of them.
START_TIMEOUT = 30
END_TIMEOUT = 10


def banded_bmp(path, bands=BANDS, width=BITMAP_W, height=BITMAP_H):
    """A 24-bit BMP of horizontal bands of equal height, the first band on top."""
    return write_bmp24(path, width, height, lambda x, y: bands[y * len(bands) // height])


def read_bmp(path):
    """A capture of the host (bottom-up 24-bit BMP) as a Shot."""
    with open(path, "rb") as f:
        data = f.read()
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height = struct.unpack_from("<ii", data, 18)
    stride = (width * 3 + 3) & ~3
    rgb = bytearray()
    for y in range(height - 1, -1, -1):
        row = data[offset + y * stride:offset + y * stride + 3 * width]
        for x in range(0, 3 * width, 3):
            rgb += bytes((row[x + 2], row[x + 1], row[x]))
    return Shot(data=bytes(rgb), width=width, height=height)


def dos_path(path):
    return "Z:" + path.replace("/", "\\")


def band_of_row(y, height):
    return BANDS[min(len(BANDS) - 1, (y * len(BANDS)) // height)]


def revealed_rows(shot):
    """How many rows from the top show the stretched preview bitmap, when every row below them
    still shows the host; None when the capture is neither."""
    kinds = []
    for y in range(shot.height):
        colour = shot.mean(4, y, shot.width - 8, 1, step=3)
        if close(colour, HOST_GREEN, 30):
            kinds.append("host")
        elif close(colour, band_of_row(y, shot.height), 60):
            kinds.append("bitmap")
        else:
            # Rows where two bands meet are blended by the stretch.
            kinds.append("seam")
    revealed = 0
    while revealed < len(kinds) and kinds[revealed] != "host":
        revealed += 1
    if any(k != "host" for k in kinds[revealed:]):
        return None
    if kinds[:revealed].count("bitmap") < revealed - 6:
        return None
    return revealed


class PreviewHost:
    """One previewhost process: a host window of the given size, driven by commands."""

    def __init__(self, session, saver, width, height, x=HOST_X, y=HOST_Y):
        self.session = session
        self.width, self.height, self.x, self.y = width, height, x, y
        exe = build_tool("previewhost.c", "previewhost.exe", libs=("gdi32",))
        self.proc = subprocess.Popen(
            [WINE, exe, saver, str(width), str(height), str(x), str(y)], env=session.env,
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
            bufsize=1, start_new_session=True)
        session.procs.append(self.proc)
        self.lines = queue.Queue()
        self.exits = queue.Queue()
        self.destroyed_at = None
        threading.Thread(target=self._read, daemon=True).start()
        self.hwnd = int(self.expect("hwnd", START_TIMEOUT).split()[1])
        self.captures = 0

    def _read(self):
        for line in self.proc.stdout:
            line = line.strip()
            if line == "destroyed":
                self.destroyed_at = time.time()
            elif line.startswith("exit "):
                self.exits.put((line, time.time()))
            else:
                self.lines.put(line)

    def expect(self, prefix, timeout=START_TIMEOUT):
        end = time.time() + timeout
        while True:
            try:
                line = self.lines.get(timeout=max(0.01, end - time.time()))
            except queue.Empty:
                raise AssertionError(f"previewhost: no '{prefix}' within {timeout} s")
            if line.startswith(prefix):
                return line
            if line.startswith("error"):
                raise AssertionError(f"previewhost: {line}")

    def send(self, command, answer="ok", timeout=START_TIMEOUT):
        self.proc.stdin.write(command + "\n")
        self.proc.stdin.flush()
        return self.expect(answer, timeout) if answer else None

    def start(self, args="/p {hwnd}"):
        return int(self.send("start " + args, "started").split()[1])

    def engine_exit(self, timeout):
        """(exit code, time it ended) of the engine, or (None, None) while it runs on."""
        try:
            line, at = self.exits.get(timeout=timeout)
        except queue.Empty:
            return None, None
        return int(line.split()[1]), at

    def child(self):
        """The child window's description as a dict, or None."""
        line = self.send("child", "child")
        if line == "child none":
            return None
        parts = line.split()
        info = {"class": parts[1], "title": parts[2]}
        info.update(p.split("=", 1) for p in parts[3:])
        return info

    def wait_child(self, timeout=START_TIMEOUT):
        """The child window once it is shown (it exists a moment before), or None."""
        def shown():
            child = self.child()
            return child if child and child["visible"] == "1" else None
        return wait_until(shown, timeout, interval=0.05)

    def capture(self):
        path = os.path.join(self.session.tmp, f"host-{id(self)}-{self.captures}.bmp")
        self.captures += 1
        self.send("capture " + dos_path(path), "captured")
        return read_bmp(path)

    def series(self, count, interval_ms):
        prefix = os.path.join(self.session.tmp, f"series-{id(self)}-{self.captures}-")
        self.captures += 1
        self.send(f"series {count} {interval_ms} {dos_path(prefix)}", "captured",
                  timeout=START_TIMEOUT + count * interval_ms / 1000)
        paths = [f"{prefix}{i:03d}.bmp" for i in range(count)]
        return [read_bmp(p) for p in paths if os.path.exists(p)]

    def quit(self):
        if self.proc.poll() is None:
            self.proc.stdin.write("quit\n")
            self.proc.stdin.flush()
            try:
                self.proc.wait(timeout=END_TIMEOUT)
            except subprocess.TimeoutExpired:
                pass


def save_capture(shot, name):
    """Keeps a capture, enlarged, in build/e2e-shots for a person to look at."""
    out = os.path.join(os.path.dirname(DIST), "build", "e2e-shots")
    os.makedirs(out, exist_ok=True)
    path = os.path.join(out, name)
    subprocess.run(["convert", "-size", f"{shot.width}x{shot.height}", "-depth", "8",
                    "rgb:-", "-scale", "300%", path], input=shot.data, check=True)
    return path


PROBE = os.path.join(os.path.dirname(DIST), "build", "win", "engine", "PreviewProbe.exe")


def replace_preview(path, data, length=None):
    """Puts other bytes (and, when given, another length field) in place of a screensaver file's
    preview bitmap."""
    with open(path, "rb") as f:
        file = f.read()
    old = struct.unpack_from("<I", file, PACKAGE_OFFSET)[0]
    rest = file[PACKAGE_OFFSET + 4 + old:]
    field = len(data) if length is None else length
    with open(path, "wb") as f:
        f.write(file[:PACKAGE_OFFSET] + struct.pack("<I", field) + data + rest)
    return path


def truncated_bmp(directory):
    with open(banded_bmp(os.path.join(directory, "full.bmp")), "rb") as f:
        return f.read()[:200]


# name, change to a good screensaver file (None: the engine without any package)
BROKEN_PREVIEWS = [
    ("no package", None),
    ("length 0", lambda path, tmp: replace_preview(path, b"")),
    ("length past the end", lambda path, tmp: replace_preview(path, b"BM", 0x7FFFFFF0)),
    ("not a BMP", lambda path, tmp: replace_preview(path, b"GIF89a, not a bitmap " * 8)),
    ("truncated BMP", lambda path, tmp: replace_preview(path, truncated_bmp(tmp))),
]


class PreviewTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = Session().start()
        # Wine draws child windows through their top-level window's surface, which is its default
        # (client-side graphics); set it here so that a changed cached prefix cannot hide them.
        cls.session.reg_add(r"HKCU\Software\Wine\X11 Driver", "ClientSideGraphics", "REG_SZ", "Y")
        tmp = cls.session.tmp
        cls.bitmap = banded_bmp(os.path.join(tmp, "preview.bmp"))
        cls.picture = flat_jpeg(tmp, "picture.jpg", (30, 30, 30), 64, 48)
        cls.saver = cls.saver_file("Preview.scr")

    @classmethod
    def tearDownClass(cls):
        cls.session.stop()

    @classmethod
    def saver_file(cls, name, engine=None, change=None):
        path = make_saver(cls.session.drive_c("saver", name), [cls.picture], "--preview",
                          cls.bitmap, engine=engine)
        if change:
            change(path, cls.session.tmp)
        return path

    def host(self, saver=None, width=152, height=112):
        host = PreviewHost(self.session, self.session.windows_path(saver or self.saver), width,
                           height)
        self.addCleanup(host.quit)
        return host

    def assert_ends(self, host, what, since=None):
        """Expects the engine to end with code 0; returns the seconds from `since` (default: now)
        to its end."""
        since = since or time.time()
        code, at = host.engine_exit(END_TIMEOUT)
        self.assertIsNotNone(code, f"{what}: the engine still runs after {END_TIMEOUT} s")
        self.assertEqual(code, 0, what)
        return at - since

    def run_probe(self, saver, count, interval_ms, width=152, height=112):
        """Runs the preview in one process with its host (see previewprobe.cpp); returns the
        captures of the host's client area, in order."""
        prefix = os.path.join(self.session.tmp, f"probe-{os.path.basename(saver)}-")
        result = subprocess.run(
            [WINE, saver, str(width), str(height), str(HOST_X), str(HOST_Y), dos_path(prefix),
             str(count), str(interval_ms)], env=self.session.env, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, timeout=START_TIMEOUT + count * interval_ms / 1000)
        self.assertEqual(result.returncode, 0)
        paths = [f"{prefix}{i:03d}.bmp" for i in range(count)]
        return [read_bmp(p) for p in paths if os.path.exists(p)]

    # ---- what the preview shows --------------------------------------------------------------
    def test_reveals_the_stretched_bitmap_from_the_top_then_keeps_it_whole(self):
        probe = self.saver_file("Probe.exe", engine=PROBE)
        shots = self.run_probe(probe, 50, 60)
        self.assertEqual(len(shots), 50)
        rows = [revealed_rows(shot) for shot in shots]
        self.assertNotIn(None, rows, f"a capture is neither bitmap above nor host below: {rows}")
        self.assertEqual(rows, sorted(rows), "the reveal went back up")
        partial = [i for i, n in enumerate(rows) if 0 < n < 112]
        self.assertTrue(partial, f"no capture caught the reveal half way: {rows}")
        self.assertEqual(rows[-1], 112)
        middle = shots[partial[len(partial) // 2]]
        save_capture(middle, "preview-reveal.png")
        final = shots[-1]
        save_capture(final, "preview-whole.png")
        # The 40 x 30 bitmap fills all 152 x 112 pixels: each band a third of the height.
        for y in (4, 30, 56, 80, 107):
            self.assertTrue(close(final.mean(4, y, 144, 1), band_of_row(y, 112), 40), y)
        self.assertTrue(close(final.mean(0, 0, 4, 4), BANDS[0], 40))
        self.assertTrue(close(final.mean(148, 108, 4, 4), BANDS[2], 40))

    def test_moves_the_whole_bitmap_as_the_shows_pictures_move(self):
        settings = os.path.join(self.session.tmp, "zoom.ini")
        with open(settings, "w", newline="") as f:
            f.write(settings_text(0, extra_global="MOTION=zoom", images=[
                dict(LOCAL="0", WAIT="03", SIZE="0", TRANSITION="01", CAPTION="")]))
        probe = make_saver(self.session.drive_c("saver", "ProbeZoom.exe"), [self.picture],
                           "--preview", self.bitmap, "--settings", settings, engine=PROBE)
        shots = self.run_probe(probe, 90, 60)
        self.assertEqual(len(shots), 90)
        rows = [revealed_rows(shot) for shot in shots]
        whole = [i for i, n in enumerate(rows) if n == 112]
        self.assertTrue(whole, f"the bitmap was never shown whole: {rows}")
        moving = shots[whole[0]:]
        save_capture(moving[-1], "preview-zoom.png")
        # Revealed whole, it grows: the captures change, and the middle band (a third of the
        # height at first, inside the picture whatever point it grows about) takes more of it.
        self.assertNotEqual(moving[0].data, moving[-1].data, "the preview stood still")
        middle = [sum(1 for y in range(112) if close(shot.mean(60, y, 32, 1), BANDS[1], 40))
                  for shot in moving]
        self.assertGreater(middle[-1], middle[0], middle)
        # Only the bitmap shows, its corners' bands included: never the host behind it.
        for shot in moving:
            self.assertTrue(close(shot.mean(0, 0, 4, 4), BANDS[0], 40))
            self.assertTrue(close(shot.mean(148, 108, 4, 4), BANDS[2], 40))

    def test_unreadable_bitmap_shows_the_screen_scaled_down(self):
        probe = self.saver_file("ProbeBroken.exe", engine=PROBE,
                                change=lambda path, tmp: replace_preview(path, b"not a bitmap"))
        shots = self.run_probe(probe, 25, 60)
        final = shots[-1]
        save_capture(final, "preview-screen-copy.png")
        # The screen is black around the green host, which shrinks to a small patch near
        # (HOST_X, HOST_Y) * 152 / 1024: the preview covered the host with the scaled screen.
        scale_x, scale_y = 152 / self.session.width, 112 / self.session.height
        self.assertTrue(close(final.mean(2, 2, 10, 10), (0, 0, 0), 30))
        self.assertTrue(close(final.mean(140, 100, 10, 10), (0, 0, 0), 30))
        patch = final.mean(int(HOST_X * scale_x) + 4, int(HOST_Y * scale_y) + 3, 8, 6)
        self.assertTrue(close(patch, HOST_GREEN, 50), patch)

    # ---- the engine's own /p run inside another process's window --------------------------------
    def test_child_window_is_disabled_and_clicks_reach_the_host(self):
        host = self.host()
        host.start()
        child = host.wait_child()
        self.assertIsNotNone(child, "no visible PICSHOW child window")
        self.assertEqual((child["class"], child["title"]), ("PICSHOW", "LUM"))
        self.assertEqual((child["enabled"], child["visible"]), ("0", "1"))
        self.assertEqual(child["rect"], "0,0,152,112")
        self.assertTrue(int(child["classstyle"]) & 0x80, "class without CS_PARENTDC")
        self.session.click(HOST_X + 70, HOST_Y + 50)
        self.assertEqual(host.expect("click", START_TIMEOUT), "click 70 50")
        self.assertEqual(host.send("windows", "windows"), "windows 0", "an error box or window")
        self.assertEqual(host.engine_exit(0.5)[0], None, "the engine ended by itself")
        host.send("destroy")
        self.assert_ends(host, "host destroyed")

    def test_ends_with_code_0_when_the_preview_window_goes(self):
        for how in ("destroy", "close", "closechild"):
            with self.subTest(how=how):
                host = self.host()
                host.start()
                self.assertIsNotNone(host.wait_child())
                time.sleep(0.3)  # well into the reveal: steps are being handed over
                sent = time.time()
                host.send(how)
                # Wine, without a window manager, takes about 2 s to hide a top-level window
                # before destroying it; the engine hears of it only then.
                self.assertTrue(wait_until(lambda: host.destroyed_at, END_TIMEOUT)
                                or how == "closechild")
                seconds = self.assert_ends(host, how, since=host.destroyed_at or sent)
                print(f"  preview ended {seconds:.2f} s after '{how}'")
                # Quick, and short of the 2 s bound for joining the worker: it did stop.
                self.assertLess(seconds, 1.8, how)

    def test_parent_going_away_in_the_first_milliseconds(self):
        # The window goes while the engine starts, builds its picture or hands over its first
        # steps: the engine must end cleanly every time, never crash or hang.
        for delay in (0.0, 0.05, 0.15, 0.3, 0.5):
            with self.subTest(delay=delay):
                host = self.host()
                host.start()
                time.sleep(delay)
                host.send("destroy")
                self.assert_ends(host, f"host destroyed {delay} s after the start")

    def test_no_usable_parent_window_ends_at_once(self):
        for args in ("/p 0", "/p abc", "/p {gone}"):
            with self.subTest(args=args):
                host = self.host()
                host.start(args)
                seconds = self.assert_ends(host, args)
                self.assertIsNone(host.child())
                print(f"  '{args}' ended after {seconds:.2f} s")

    def test_broken_preview_bitmap_keeps_running_without_an_error_box(self):
        for name, change in BROKEN_PREVIEWS:
            with self.subTest(case=name):
                if change is None:
                    saver = self.session.drive_c("saver", "NoPackage.scr")
                    shutil.copy(os.path.join(DIST, "PicShow.scr"), saver)
                else:
                    saver = self.saver_file(name.replace(" ", "") + ".scr", change=change)
                host = self.host(saver)
                host.start()
                self.assertIsNotNone(host.wait_child(), name)
                self.assertEqual(host.engine_exit(1.0)[0], None, f"{name}: the engine ended")
                self.assertEqual(host.send("windows", "windows"), "windows 0", name)
                host.send("closechild")
                self.assert_ends(host, name)
