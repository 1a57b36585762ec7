"""PicShow Maker opening files under Wine, driven as a person drives it: a file that is no show
(10 MB of zeros, a sparse file of 3 GB) given to Open (Ctrl+O) is refused in a box at once while
the window goes on answering (a probe in Wine times its answers to WM_NULL); a screensaver or a
Setup file named on the command line opens as that show, a second one is named in a box; a save to a drive that is
too small says so in plain words before writing anything; picpack.exe inspect refuses the sparse
file at once."""
import os
import shutil
import subprocess
import time
import unittest

from harness import DIST, PICPACK, WINE, SessionTestCase, build_tool, flat_jpeg, make_saver, photo_jpeg, wait_until
from test_maker import SUFFIX, MakerSession

BOX = "PicShow Maker"
REFUSAL = "is neither a screensaver nor a setup file"


class MakerBoxes(MakerSession):
    """The Maker's boxes (titled "PicShow Maker"): their text, and Return to close them."""

    def maker_box_text(self):
        return self.s.wine(self.wintext, BOX).stdout

    def dismiss_box(self):
        box = self.s.wait_window(BOX, 5)
        self.assertIsNotNone(box)
        self.s.key(box, "Return")
        self.assertTrue(wait_until(lambda: not self.s.find_windows(BOX), 10))


class MakerOpenTest(MakerBoxes):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.probe = build_tool("answerprobe.c", "answerprobe.exe", unicode=True)

    def open_refused_while_answering(self, path):
        """Opens the file with Ctrl+O while the probe times the window's answers; checks the
        refusal box and gives (seconds from Return to the box, the longest answer in ms)."""
        self.start_maker()
        title = "Untitled" + SUFFIX
        wid = self.s.wait_window(title, 30)
        self.assertIsNotNone(wid)
        self.s.key(wid, "ctrl+o")
        dialog = self.s.wait_window("Open", 20)
        self.assertIsNotNone(dialog)
        self.s.key(dialog, "Home", "shift+End")
        self.s.xdotool("type", "--delay", "20", self.s.windows_path(path))
        # The system's dialog takes its own time to close under Wine (about 2 s here, for any
        # file, pictures added alike): the window's answers are timed from when it has gone.
        prober = subprocess.Popen([WINE, self.probe, title, "60", BOX, "Open"], env=self.s.env, stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, text=True)
        self.addCleanup(lambda: prober.poll() is None and prober.kill())
        self.assertEqual(prober.stdout.readline().strip(), "ready")
        pressed = time.monotonic()
        self.s.key(dialog, "Return")
        box = self.s.wait_window(BOX, 60)
        elapsed = time.monotonic() - pressed
        self.assertIsNotNone(box, "the refusal comes in a box")
        out, _ = prober.communicate(timeout=90)
        values = dict(item.split("=") for item in out.split())
        text = self.maker_box_text()
        self.assertIn(REFUSAL, text)
        self.assertIn(os.path.basename(path), text)
        self.dismiss_box()
        # The window is as it was: the show untitled, nothing added.
        self.assertIsNotNone(self.s.wait_window(title, 5))
        self.assertEqual(self.status_text(title), "0 pictures")
        print(f"\n  {os.path.basename(path)}: box {elapsed:.2f} s after Return; the dialog gone "
              f"{values['after_s']} s after the probe began, the box {values['box_s']} s later; longest "
              f"answer since {values['max_ms']} ms over {values['replies']} replies")
        # Functional limits, far above what is seen here: the window never stops answering.
        self.assertLess(elapsed, 15)
        self.assertGreaterEqual(float(values["box_s"]), 0)
        self.assertLess(float(values["max_ms"]), 1000)
        return elapsed, float(values["max_ms"])

    def test_ten_megabytes_of_zeros_are_refused_at_once(self):
        path = self.s.drive_c("files", "Zeros.scr")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(bytes(10_000_000))
        self.open_refused_while_answering(path)

    def test_a_sparse_file_of_three_gigabytes_is_refused_at_once(self):
        path = self.s.drive_c("files", "Huge.scr")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        subprocess.run(["truncate", "-s", "3G", path], check=True)
        self.open_refused_while_answering(path)

    def test_a_screensaver_on_the_command_line_opens_as_that_show(self):
        folder = self.s.drive_c("photos", "Beach")
        os.makedirs(folder)
        pictures = [flat_jpeg(folder, f"{n}.jpg", colour, 320, 240)
                    for n, colour in (("a", (200, 0, 0)), ("b", (0, 200, 0)), ("c", (0, 0, 200)))]
        saver = make_saver(self.s.drive_c("made", "Beach days.scr"), pictures)
        other = make_saver(self.s.drive_c("made", "Other.scr"), pictures[:1])
        self.start_maker(self.s.windows_path(saver), self.s.windows_path(other))
        # A second show is not opened: the box names it.
        self.assertIsNotNone(self.s.wait_window(BOX, 30), "the second show is named in a box")
        self.assertIn("Other.scr", self.maker_box_text())
        self.dismiss_box()
        title = "Beach days" + SUFFIX
        self.assertIsNotNone(self.s.wait_window(title, 30), "the window is titled after the show")
        self.assertTrue(wait_until(lambda: (self.status_text(title) or "").startswith("3 pictures"), 20),
                        self.status_text(title))
        self.assert_storyboard(self.s.wait_window(title, 5), ((200, 0, 0), (0, 200, 0), (0, 0, 200)),
                               "maker-opened-from-command-line.png")

    def test_a_setup_file_on_the_command_line_opens_as_the_show_it_carries(self):
        folder = self.s.drive_c("photos", "Garden")
        os.makedirs(folder)
        pictures = [flat_jpeg(folder, f"{n}.jpg", (0, 150, 0), 320, 240) for n in "ab"]
        saver = make_saver(self.s.drive_c("made", "Garden.scr"), pictures)
        setup = self.s.drive_c("made", "Garden Setup.exe")
        subprocess.run([PICPACK, "setup", "--setup", os.path.join(DIST, "Setup.exe"), "--payload", saver,
                        "-o", setup], check=True, stdout=subprocess.DEVNULL)
        self.start_maker(self.s.windows_path(setup))
        title = "Garden Setup" + SUFFIX
        self.assertIsNotNone(self.s.wait_window(title, 30), "the window is titled after the Setup file")
        self.assertTrue(wait_until(lambda: (self.status_text(title) or "").startswith("2 pictures"), 20),
                        self.status_text(title))


class MakerFullDiskTest(MakerBoxes):
    """A drive F: of 1 MB (a tmpfs mounted for the test and given to Wine as F:)."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.small = os.path.join(cls.s.tmp, "small-drive")
        os.makedirs(cls.small)
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=1m", "tmpfs", cls.small],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        cls.mounted = mounted.returncode == 0
        if cls.mounted:
            os.symlink(cls.small, os.path.join(cls.s.prefix, "dosdevices", "f:"))

    @classmethod
    def tearDownClass(cls):
        if cls.mounted:
            subprocess.run(["umount", cls.small], check=False)
        super().tearDownClass()

    def test_a_save_to_a_drive_without_room_says_so_and_writes_nothing(self):
        if not self.mounted:
            self.skipTest("a small filesystem cannot be mounted here")
        folder = self.s.drive_c("photos", "Trip")
        os.makedirs(folder)
        for n in range(3):
            photo_jpeg(folder, f"p{n}.jpg", 1600, 1200, seed=n + 1)
        self.start_maker(self.s.windows_path(folder))
        title = "Trip" + SUFFIX
        wid = self.s.wait_window(title, 30)
        self.assertIsNotNone(wid)
        self.assertTrue(wait_until(lambda: (self.status_text(title) or "") == "3 pictures", 30),
                        self.status_text(title))
        self.s.key(wid, "ctrl+s")
        dialog = self.s.wait_window("Save screensaver", 20)
        self.assertIsNotNone(dialog)
        self.s.key(dialog, "Home", "shift+End")
        self.s.xdotool("type", "--delay", "20", "F:\\Show.scr")
        self.s.key(dialog, "Return")
        self.assertIsNotNone(self.s.wait_window(BOX, 30), "the save is refused in a box")
        text = self.maker_box_text()
        self.assertRegex(text, r"There is not enough space on F: to save Show\.scr \(needs about \d+ MB\)\.")
        print("\n  " + text.strip())
        self.dismiss_box()
        self.assertEqual(os.listdir(self.small), [])

        # picpack.exe, which writes without asking first, meets the full disk and says so alike.
        picpack = self.s.drive_c("picpack", "picpack.exe")
        os.makedirs(os.path.dirname(picpack))
        shutil.copy(os.path.join(DIST, "picpack.exe"), picpack)
        shutil.copy(os.path.join(DIST, "PicShow.scr"), os.path.dirname(picpack))
        r = subprocess.run([WINE, picpack, "-o", "F:\\Show.scr", self.s.windows_path(folder)], env=self.s.env,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=120)
        print("  picpack.exe: " + r.stderr.strip())
        self.assertEqual(r.returncode, 1, r.stderr)
        self.assertIn("There is not enough space on F: to save Show.scr.", r.stderr)
        self.assertEqual(os.listdir(self.small), [])


class PicpackInspectHugeFileTest(SessionTestCase):
    def test_inspect_of_a_sparse_file_of_three_gigabytes_ends_at_once_with_the_refusal(self):
        picpack = self.s.drive_c("picpack", "picpack.exe")
        os.makedirs(os.path.dirname(picpack))
        with open(os.path.join(DIST, "picpack.exe"), "rb") as src, open(picpack, "wb") as dst:
            dst.write(src.read())
        path = self.s.drive_c("files", "Huge.scr")
        os.makedirs(os.path.dirname(path))
        subprocess.run(["truncate", "-s", "3G", path], check=True)
        started = time.monotonic()
        r = subprocess.run([WINE, picpack, "inspect", self.s.windows_path(path)], env=self.s.env,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=120)
        elapsed = time.monotonic() - started
        print(f"\n  picpack.exe inspect of 3 GB: {elapsed:.2f} s")
        self.assertEqual(r.returncode, 1, r.stdout + r.stderr)
        self.assertIn("Huge.scr " + REFUSAL, r.stderr)
        self.assertLess(len(r.stdout), 1000, "nothing of the file is listed")
        self.assertLess(elapsed, 30)


if __name__ == "__main__":
    unittest.main()
