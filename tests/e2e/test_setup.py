"""Setup.exe end to end: setup files made by `picpack setup` around a real screensaver, the splash,
the gradient backdrop with title and logo, the install dialog, the installation and its failures.

Runs with a window manager (openbox), as on a desktop: the backdrop is maximized by it."""
import os
import struct
import subprocess
import time
import unittest

from harness import (DIST, PICPACK, Session, SessionTestCase, Shot, build_tool, close, flat_jpeg,
                     make_saver, photo_jpeg, start_saver, wait_until, write_bmp24)

SETUP = os.path.join(DIST, "Setup.exe")
SETUP_OFFSET = 231424
APP_TITLE = "Holidaysetup"  # HolidaySetup.exe: the file name, letters after the first in lower case
LOGO_COLOUR = (230, 40, 200)


def bmp24(path, width, height, colour):
    """A 24-bit BMP of one colour with a black 4-pixel border."""
    def colour_at(x, y):
        edge = x < 4 or y < 4 or x >= width - 4 or y >= height - 4
        return (0, 0, 0) if edge else colour
    return write_bmp24(path, width, height, colour_at)


def payload_location(path):
    """(payload length, offset of the name field) of a setup file, located from its end."""
    size = os.path.getsize(path)
    with open(path, "rb") as f:
        f.seek(SETUP_OFFSET + 4)
        n = struct.unpack("<I", f.read(4))[0]
    return n, size - n - 256


def patch_name(path, name):
    """Writes `name` (bytes) and a NUL into the name field, as a hostile builder could."""
    _, at = payload_location(path)
    with open(path, "r+b") as f:
        f.seek(at)
        f.write(name + b"\0")


class SetupDriver:
    """How a person works Setup.exe, for any test case that gives self.s (its session),
    self.wintext (the window text tool) and self.windows (the session's C:\\windows)."""

    def run_to_dialog(self, setup):
        proc = self.s.start_program(setup, cwd=os.path.dirname(setup))
        dialog = self.s.wait_window("Lumora", timeout=30)
        self.assertIsNotNone(dialog, "the install dialog did not open")
        time.sleep(0.3)
        return proc, dialog

    def message_box(self, title=APP_TITLE, timeout=30):
        return self.s.wait_window(title, timeout=timeout)

    def dismiss(self, box, title=APP_TITLE):
        """Presses OK on a message box and waits until it has gone."""
        self.s.key(box, "Return")
        gone = wait_until(lambda: not self.s.find_windows(title), timeout=15)
        self.assertTrue(gone, f"the box {title} did not close")

    def box_text(self, title=APP_TITLE):
        """The text of the message box captioned `title`."""
        r = self.s.wine(self.wintext, title)
        self.assertEqual(r.returncode, 0, f"no window {title}")
        return "\n".join(line.split("\t", 1)[1] for line in r.stdout.splitlines()
                         if line.startswith("Static\t") and line.split("\t", 1)[1])

    def windows_dir_temp_files(self):
        return [f for f in os.listdir(self.windows) if f.lower().endswith(".tmp")]

    def installed(self, name="HOLIDAY.SCR"):
        path = os.path.join(self.windows, name)
        if not os.path.exists(path):
            return None
        with open(path, "rb") as f:
            return f.read()


class SetupTest(SetupDriver, SessionTestCase):
    # Run alone by the runner (runner.py): the splash's bar is sampled while it fills in timed
    # steps, which other Wine sessions sharing the processors would disturb.
    E2E_SERIAL = True

    @classmethod
    def new_session(cls):
        return Session(window_manager=os.environ.get("SETUP_NO_WM") is None)

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        # The dialogs ask for Gulim, as Korean Windows has it; here Nanum Gothic stands in.
        cls.s.reg_add(r"HKCU\Software\Wine\Fonts\Replacements", "굴림", "REG_SZ", "NanumGothic")
        work = cls.s.tmp
        red = flat_jpeg(work, "red.jpg", (220, 20, 20), 320, 240)
        photo = photo_jpeg(work, "photo.jpg", 640, 480)
        cls.payload = make_saver(os.path.join(work, "Holiday.scr"), [red, photo],
                                 "--size", "0", "--wait", "5", "--transition", "0")
        cls.logo = bmp24(os.path.join(work, "logo.bmp"), 350, 200, LOGO_COLOUR)
        cls.windows = cls.s.drive_c("windows")
        cls.wintext = build_tool("wintext.c", "wintext.exe", unicode=True)

    def setUp(self):
        for name in ("HOLIDAY.SCR", "evil.scr", "x.scr"):
            for path in (os.path.join(self.windows, name), self.s.drive_c(name)):
                if os.path.exists(path):
                    os.chmod(path, 0o644)
                    os.remove(path)

    # ---- helpers ---------------------------------------------------------------------------
    def make_setup(self, *options, name="HolidaySetup.exe"):
        out = self.s.drive_c("Downloads", name)
        os.makedirs(os.path.dirname(out), exist_ok=True)
        subprocess.run([PICPACK, "setup", "--setup", SETUP, "--payload", self.payload,
                        "-o", out, *options], check=True)
        return out

    def payload_bytes(self):
        with open(self.payload, "rb") as f:
            return f.read()

    # ---- the road: splash, backdrop, dialog, install ----------------------------------------
    def test_splash_backdrop_dialog_and_install(self):
        setup = self.make_setup("--title", "Holiday 2026", "--logo", self.logo, "--name",
                                "HOLIDAY.SCR")
        proc = self.s.start_program(setup, cwd=os.path.dirname(setup))

        splash = wait_until(lambda: self.s.find_windows("설치"), timeout=30, interval=0.01)
        self.assertTrue(splash, "no splash captioned 설치")
        sx, sy, sw, sh = self.s.window_geometry(splash[0])
        self.assertEqual((sw, sh), (277, 54))
        # The bar (9, 30, 257 x 19) fills while the splash shows: count its filled columns until
        # the backdrop covers the place.
        fills = []
        end = time.time() + 3
        while time.time() < end:
            bar = Shot.grab(self.s, sx + 9, sy + 30, 257, 19)
            row = [bar.px(x, 9) for x in range(2, 255)]
            if sum(1 for p in row if p[0] < 10 and abs(p[2] - 50) < 8) > 200:
                break  # the backdrop's gradient
            fills.append(sum(1 for p in row if p[2] > 150 and p[0] < 120))
            if len(fills) == 2:
                self.s.keep(self.s.screenshot("splash.png"), "setup-splash.png")
        self.assertTrue(any(0 < f for f in fills), f"the bar never showed a fill: {fills}")
        # Until the backdrop (or its logo) covers the place, the bar only grows.
        filling = fills[:fills.index(max(fills)) + 1]
        self.assertEqual(filling, sorted(filling), f"the bar went back: {fills}")

        backdrop = self.s.wait_window("Screensaver Setup", timeout=30)
        self.assertIsNotNone(backdrop)
        dialog = self.s.wait_window("Lumora", timeout=30)
        self.assertIsNotNone(dialog)
        # Maximized by the window manager: the client area takes the screen's width, below the
        # title bar, and stays so.
        geometry = []
        maximized = wait_until(lambda: geometry.append(self.s.window_geometry(backdrop)) or (
            len(geometry) > 1 and geometry[-1] == geometry[-2] and
            geometry[-1][2] >= self.s.width - 8 and sum(geometry[-1][1::2]) <= self.s.height),
            timeout=15, interval=0.3)
        self.assertTrue(maximized, geometry)
        bx, by, bw, bh = geometry[-1]
        time.sleep(0.3)
        shot_path = self.s.screenshot("backdrop.png")
        self.s.keep(shot_path, "setup-backdrop-dialog.png")
        shot = Shot(shot_path)

        # Gradient: top band (0, 0, 50); the lowest row's band is (H - 1) div h.
        h = (bh + 255) // 256
        self.assertTrue(close(shot.px(bx + bw - 3, by), (0, 0, 50), tol=6), shot.px(bx + bw - 3, by))
        lowest = (bh - 1) // h
        self.assertTrue(close(shot.px(bx + bw - 3, by + bh - 1), (0, lowest, 50), tol=6),
                        (shot.px(bx + bw - 3, by + bh - 1), lowest))
        mid_band = 100
        self.assertTrue(close(shot.px(bx + bw - 3, by + mid_band * h + h // 2), (0, mid_band, 50), tol=6))
        # The title in white at the top left.
        white = shot.count(bx, by, 400, 43, lambda p: min(p) > 220)
        self.assertGreater(white, 100, "no white title text")
        # The logo at its own size, centred: left = W div 2 - 175, top = H div 2 - 100.
        left, top = bx + bw // 2 - 175, by + bh // 2 - 100
        self.assertTrue(close(shot.px(left + 10, top + 10), LOGO_COLOUR, tol=12), shot.px(left + 10, top + 10))
        self.assertTrue(close(shot.px(left + 339, top + 189), LOGO_COLOUR, tol=12))
        self.assertTrue(close(shot.px(left + 1, top + 1), (0, 0, 0), tol=12))
        self.assertFalse(close(shot.px(left - 2, top + 50), (0, 0, 0), tol=12))

        # The dialog: 309 x 131 client, centred, its bottom 30 pixels above the screen's bottom
        # (by its outer size, which the window manager's frame makes a little larger here).
        dx, dy, dw, dh = self.s.window_geometry(dialog)
        self.assertEqual((dw, dh), (309, 131))
        self.assertLess(abs(dx + dw // 2 - self.s.width // 2), 8)
        self.assertGreater(dy + dh, self.s.height - 30 - 40)
        self.assertLessEqual(dy + dh, self.s.height - 30)

        # Enter presses Start, which has the focus.
        self.s.key(dialog, "Return")
        box = self.message_box()
        self.assertIsNotNone(box, "no 'Install complete' box")
        self.assertEqual(self.box_text(), "Install complete")
        self.s.keep(self.s.screenshot("complete.png"), "setup-install-complete.png")
        self.assertEqual(self.installed(), self.payload_bytes())
        with open(os.path.join(self.windows, "system.ini"), encoding="latin-1") as f:
            ini = f.read()
        self.assertIn("[boot]", ini)
        self.assertIn("SCRNSAVE.EXE=C:\\windows\\HOLIDAY.SCR", ini)
        self.s.key(box, "Return")
        self.assertEqual(self.s.wait_exit(proc, 30), 0)
        self.assertEqual(self.windows_dir_temp_files(), [])

    def test_quit_and_close_box_end_without_installing(self):
        setup = self.make_setup("--name", "HOLIDAY.SCR")
        for how in ("quit", "close"):
            with self.subTest(how=how):
                proc, dialog = self.run_to_dialog(setup)
                if how == "quit":
                    x, y, w, h = self.s.window_geometry(dialog)
                    self.s.click(x + 180 + 40, y + 102 + 12)  # QuitButton
                else:
                    self.s.key(dialog, "alt+F4")
                self.assertEqual(self.s.wait_exit(proc, 30), 0)
                self.assertIsNone(self.installed())

    def test_a_setup_killed_while_copying_leaves_no_part_written_file(self):
        # A payload large enough that the copy is still going when the installer is killed: the
        # screensaver followed by zero bytes (the installer copies a payload without reading it).
        small = self.make_setup("--name", "HOLIDAY.SCR")
        with open(small, "rb") as f:
            data = f.read()
        n, name_at = payload_location(small)
        extra = 600 * 1024 * 1024
        big = self.s.drive_c("Downloads", "BigSetup.exe")
        with open(big, "wb") as f:
            f.write(data[:SETUP_OFFSET + 4])
            f.write(struct.pack("<I", n + extra))
            f.write(data[SETUP_OFFSET + 8:])
            f.truncate(len(data) + extra)
        old = b"MZ the old screensaver, kept byte for byte"
        target = os.path.join(self.windows, "HOLIDAY.SCR")
        with open(target, "wb") as f:
            f.write(old)
        proc, dialog = self.run_to_dialog(big)
        self.s.key(dialog, "Return")
        copying = lambda: [f for f in self.windows_dir_temp_files()
                           if os.path.getsize(os.path.join(self.windows, f)) > 0]
        self.assertTrue(wait_until(copying, 30, 0.01), "the copy did not start")
        proc.kill()
        proc.wait()
        self.assertTrue(wait_until(lambda: not self.windows_dir_temp_files(), 15),
                        self.windows_dir_temp_files())
        self.assertEqual(self.installed(), old)
        os.remove(big)

    def test_an_install_removes_what_a_killed_run_left_and_nothing_else(self):
        # Files a killed installer left (its own name pattern), beside files of other programs
        # and of near names, which must all stay.
        left = ["~PicShowSetup0000BEEF.tmp", "~PicShowSetupDEADBEEF.tmp"]
        foreign = ["scr1A2B.tmp", "~PicShowSetup.tmp", "~PicShowSetup0000beef.tmp",
                   "~PicShowSetup0000BEEF.tmp.txt", "other.tmp"]
        for name in left + foreign:
            with open(os.path.join(self.windows, name), "wb") as f:
                f.write(b"part of something")
        try:
            proc, dialog = self.run_to_dialog(self.make_setup("--name", "HOLIDAY.SCR"))
            self.s.key(dialog, "Return")
            box = self.message_box()
            self.assertIsNotNone(box)
            self.assertEqual(self.box_text(), "Install complete")
            self.s.key(box, "Return")
            self.assertEqual(self.s.wait_exit(proc, 30), 0)
            self.assertEqual(self.installed(), self.payload_bytes())
            present = set(os.listdir(self.windows))
            self.assertEqual([n for n in left if n in present], [])
            self.assertEqual([n for n in foreign if n not in present], [])
        finally:
            for name in left + foreign:
                if os.path.exists(os.path.join(self.windows, name)):
                    os.remove(os.path.join(self.windows, name))

    def test_read_only_target_is_kept_and_a_second_start_installs(self):
        setup = self.make_setup("--name", "HOLIDAY.SCR")
        old = b"MZ the old screensaver, kept byte for byte"
        target = os.path.join(self.windows, "HOLIDAY.SCR")
        with open(target, "wb") as f:
            f.write(old)
        os.chmod(target, 0o444)
        proc, dialog = self.run_to_dialog(setup)
        self.s.key(dialog, "Return")
        box = self.message_box()
        self.assertIsNotNone(box, "no error box")
        self.assertTrue(self.box_text().startswith("Cannot create file C:\\windows\\HOLIDAY.SCR"),
                        self.box_text())
        self.s.keep(self.s.screenshot("readonly.png"), "setup-cannot-create.png")
        self.assertEqual(self.installed(), old)
        self.assertEqual(self.windows_dir_temp_files(), [])
        self.dismiss(box)
        # The dialog stays open; once the file may be written, Start installs.
        self.assertIsNone(self.s.wait_exit(proc, 1))
        os.chmod(target, 0o644)
        self.s.key(dialog, "Return")
        box = self.message_box()
        self.assertIsNotNone(box)
        self.assertEqual(self.box_text(), "Install complete")
        self.assertEqual(self.installed(), self.payload_bytes())
        self.s.key(box, "Return")
        self.assertEqual(self.s.wait_exit(proc, 30), 0)

    def assert_refused(self, cases):
        """Each (label, spoil, message): a setup file spoiled by spoil(path) shows an error box
        containing message when Start is pressed, and installs nothing anywhere."""
        old = b"MZ the old screensaver"
        target = os.path.join(self.windows, "HOLIDAY.SCR")
        for label, spoil, message in cases:
            with self.subTest(label):
                with open(target, "wb") as f:
                    f.write(old)
                setup = self.make_setup("--name", "HOLIDAY.SCR", name=f"Holiday{label}.exe")
                spoil(setup)
                before = sorted(os.listdir(self.s.drive_c()))
                proc = self.s.start_program(setup, cwd=os.path.dirname(setup))
                dialog = self.s.wait_window("Lumora", timeout=30)
                self.assertIsNotNone(dialog)
                time.sleep(0.3)
                self.s.key(dialog, "Return")
                title = f"Holiday{label}"
                box = self.s.wait_window(title, timeout=30)
                self.assertIsNotNone(box, "no error box")
                self.assertIn(message, self.box_text(title))
                self.s.keep(self.s.screenshot(f"{label}.png"), f"setup-refused-{label}.png")
                self.dismiss(box, title)
                self.s.key(dialog, "alt+F4")
                self.assertEqual(self.s.wait_exit(proc, 30), 0)
                self.assertEqual(self.installed(), old)
                self.assertFalse(os.path.exists(self.s.drive_c("evil.scr")))
                self.assertFalse(os.path.exists(self.s.drive_c("x.scr")))
                self.assertEqual(sorted(os.listdir(self.s.drive_c())), before)
                self.assertEqual(self.windows_dir_temp_files(), [])

    def test_hostile_names_and_truncated_files_install_nothing(self):
        plain = "is not a plain file name; nothing was installed."
        self.assert_refused([("dotdot", lambda p: patch_name(p, b"..\\evil.scr"), plain),
                             ("device", lambda p: patch_name(p, b"CON"), plain),
                             ("drive", lambda p: patch_name(p, b"C:\\x.scr"), plain),
                             ("truncated", lambda p: os.truncate(p, os.path.getsize(p) - 5000), "")])

    def test_files_cut_short_are_called_damaged(self):
        """A download that stopped early, wherever it stopped, or a payload length the file cannot
        hold: the box says the file is damaged or incomplete and to download it again."""
        damaged = ("This setup file is damaged or incomplete, so nothing was installed. "
                   "Please download it again.")

        def cut_at(offset_of):
            return lambda p: os.truncate(p, offset_of(p))

        def overlong(p):
            with open(p, "r+b") as f:
                f.seek(SETUP_OFFSET + 4)
                f.write(struct.pack("<I", os.path.getsize(p)))

        self.assert_refused([
            ("halfpayload", cut_at(lambda p: os.path.getsize(p) - payload_location(p)[0] // 2), damaged),
            ("inname", cut_at(lambda p: payload_location(p)[1] + 100), damaged),
            ("overlong", overlong, damaged)])


class InstalledSaverTest(unittest.TestCase):
    """The road's end: the file Setup installed runs as the screensaver Windows starts."""

    def test_installed_screensaver_runs_from_the_windows_directory(self):
        s = Session().start()
        try:
            red = flat_jpeg(s.tmp, "red.jpg", (220, 20, 20), 320, 240)
            payload = make_saver(os.path.join(s.tmp, "Holiday.scr"), [red], "--size", "0")
            setup = s.drive_c("Downloads", "HolidaySetup.exe")
            os.makedirs(os.path.dirname(setup))
            subprocess.run([PICPACK, "setup", "--setup", SETUP, "--payload", payload, "-o", setup,
                            "--name", "HOLIDAY.SCR"], check=True)
            proc = s.start_program(setup)
            dialog = s.wait_window("Lumora", timeout=30)
            self.assertIsNotNone(dialog)
            time.sleep(0.3)
            s.key(dialog, "Return")
            box = s.wait_window(APP_TITLE, timeout=30)
            self.assertIsNotNone(box)
            s.key(box, "Return")
            self.assertEqual(s.wait_exit(proc, 30), 0)
            with open(os.path.join(s.drive_c("windows"), "system.ini"), encoding="latin-1") as f:
                registered = [line.split("=", 1)[1].strip() for line in f
                              if line.startswith("SCRNSAVE.EXE=")]
            self.assertEqual(registered, ["C:\\windows\\HOLIDAY.SCR"])
            # Started the way Windows starts the current screensaver: the path from SYSTEM.INI.
            saver, wid = start_saver(s, registered[0])
            self.assertIsNotNone(wid, "the installed screensaver did not start")
            shown = wait_until(lambda: close(Shot.grab(s, 500, 380, 4, 4).px(1, 1), (220, 20, 20), tol=30),
                               timeout=20)
            s.keep(s.screenshot("installed.png"), "setup-installed-saver.png")
            self.assertTrue(shown, "the installed screensaver does not show its first picture")
            s.key(wid, "Escape")
            self.assertEqual(s.wait_exit(saver, 30), 0)
        finally:
            s.stop()


if __name__ == "__main__":
    unittest.main()
