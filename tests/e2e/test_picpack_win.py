"""picpack.exe, the builder for Windows, under Wine: a folder with a Korean name becomes
<folder name>.scr beside the folder, with the engine taken from picpack's own directory, and
that screensaver plays; texts are written in the code page asked for, and a character the code
page lacks is refused; Ctrl+C in the middle of a build leaves no temporary file, nor does a
build killed without a word, and the screensaver it was replacing stays as it was."""
import os
import shutil
import signal
import struct
import subprocess
import time
import unittest

from harness import (DIST, SCREEN_H, SCREEN_W, SessionTestCase, WINE, close, flat_jpeg, save_shot,
                     settled_screen, start_saver, stop_saver, wait_until)

PACKAGE_OFFSET = 526336
GREEN, BLUE = (0, 200, 0), (0, 0, 220)
FOLDER = "서울 사진"  # "Seoul photos"


def settings_of(path):
    with open(path, "rb") as f:
        data = f.read()
    l1 = struct.unpack_from("<I", data, PACKAGE_OFFSET)[0]
    l2 = struct.unpack_from("<I", data, PACKAGE_OFFSET + 20 + l1)[0]
    start = PACKAGE_OFFSET + 24 + l1
    return data[start:start + l2]


class PicpackWindowsTest(SessionTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        tools = cls.s.drive_c("picpack")
        os.makedirs(tools)
        for name in ("picpack.exe", "PicShow.scr"):
            shutil.copy(os.path.join(DIST, name), tools)
        cls.picpack = os.path.join(tools, "picpack.exe")
        cls.folder = cls.s.drive_c("photos", FOLDER)
        os.makedirs(cls.folder)
        # Natural order: "바다 2" (sea 2) comes before "바다 10".
        flat_jpeg(cls.folder, "바다 10.jpg", BLUE, 320, 240)
        flat_jpeg(cls.folder, "바다 2.jpg", GREEN, 320, 240)

    def run_picpack(self, *args):
        # A UTF-8 locale, so that Wine hands the Korean arguments on as they are.
        env = dict(self.s.env, LC_ALL="C.UTF-8")
        return subprocess.run([WINE, self.picpack, *args], env=env, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, stdin=subprocess.DEVNULL, timeout=120)

    def test_a_folder_with_a_korean_name_becomes_a_screensaver_that_plays(self):
        r = self.run_picpack(self.s.windows_path(self.folder), "--codepage", "949", "--wait", "0",
                             "--transition", "1")
        self.assertEqual(r.returncode, 0, r.stderr.decode("utf-8", "replace"))
        saver = self.s.drive_c("photos", FOLDER + ".scr")
        self.assertTrue(os.path.isfile(saver), os.listdir(self.s.drive_c("photos")))
        settings = settings_of(saver)
        first = settings.index(b"[Image0]")
        second = settings.index(b"[Image1]")
        self.assertIn("NAME=바다 2".encode("cp949"), settings[first:second])
        self.assertIn("NAME=바다 10".encode("cp949"), settings[second:])

        proc, wid = start_saver(self.s, saver)
        self.assertIsNotNone(wid, "the screensaver did not start")
        self.addCleanup(stop_saver, self.s, proc, wid)
        centre = (SCREEN_W // 2, SCREEN_H // 2)
        shot = settled_screen(self.s, lambda sh: close(sh.px(*centre), GREEN, 40))
        save_shot(self.s, shot, "picpack-win-korean-folder.png")
        self.assertTrue(close(shot.px(*centre), GREEN, 40), f"centre is {shot.px(*centre)}")

    def test_captions_are_written_in_the_code_page_and_a_missing_character_is_refused(self):
        output = self.s.drive_c("photos", "Caption.scr")
        r = self.run_picpack("-o", self.s.windows_path(output), "--codepage", "949", "--caption",
                             "서울 여행", "--local-caption", "{n}. {name}", "--wait", "0",
                             self.s.windows_path(self.folder))
        self.assertEqual(r.returncode, 0, r.stderr.decode("utf-8", "replace"))
        settings = settings_of(output)
        self.assertIn("CAPTION=서울 여행\r\n".encode("cp949"), settings)
        self.assertIn("CAPTION=1. 바다 2\r\n".encode("cp949"), settings)

        # On a Windows whose ANSI code page is 949 (Wine takes it from the Korean locale) the
        # captions show as the Korean text: the screenshot is kept for a person to look at.
        plain = self.s.env
        self.s.env = dict(plain, LC_ALL="ko_KR.UTF-8")
        try:
            proc, wid = start_saver(self.s, output)
        finally:
            self.s.env = plain
        self.assertIsNotNone(wid, "the screensaver did not start")
        self.addCleanup(stop_saver, self.s, proc, wid)
        centre = (SCREEN_W // 2, SCREEN_H // 2)
        shot = settled_screen(self.s, lambda sh: close(sh.px(*centre), GREEN, 40))
        save_shot(self.s, shot, "picpack-win-korean-captions.png")
        bright = lambda p: min(p) >= 200
        self.assertGreater(shot.count(0, 0, SCREEN_W, 20, bright), 40)
        self.assertGreater(shot.count(0, SCREEN_H - 20, SCREEN_W, 20, bright), 40)

        refused = self.s.drive_c("photos", "Refused.scr")
        r = self.run_picpack("-o", self.s.windows_path(refused), "--codepage", "1252", "--caption", "서울",
                             self.s.windows_path(self.folder))
        self.assertEqual(r.returncode, 1)
        self.assertIn("U+C11C", r.stderr.decode("utf-8", "replace"))
        self.assertFalse(os.path.exists(refused))

    def test_an_interrupted_build_leaves_no_temporary_file(self):
        # Pictures encoded again one at a time, so that the build lasts after its spool file
        # appears; Wine turns the SIGINT into the console's Ctrl+C event.
        folder = self.s.drive_c("photos", "Many")
        os.makedirs(folder)
        first = os.path.join(folder, "0.png")
        subprocess.run(["convert", "-size", "1200x900", "gradient:red-blue", first], check=True)
        for n in range(1, 120):
            shutil.copy(first, os.path.join(folder, f"{n}.png"))
        output = self.s.drive_c("photos", "Many.scr")
        env = dict(self.s.env, LC_ALL="C.UTF-8")
        proc = subprocess.Popen([WINE, self.picpack, "-j", "1", "-o", self.s.windows_path(output),
                                 self.s.windows_path(folder)], env=env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: proc.poll() is None and proc.kill())
        temporary = lambda: [n for n in os.listdir(self.s.drive_c("photos")) if ".picpack-" in n]
        self.assertTrue(wait_until(temporary, 60, 0.05), "the build made no temporary file")
        time.sleep(0.5)
        proc.send_signal(signal.SIGINT)
        proc.wait(timeout=30)
        self.assertEqual(temporary(), [])
        self.assertFalse(os.path.exists(output))

    def test_a_killed_build_leaves_nothing_beside_the_target(self):
        # Killed as from the Task Manager (no console event, no handler of its own runs) half-way
        # through its pictures: the system deletes the spool file as the process's handles
        # close, and the old screensaver stays as it was.
        folder = self.s.drive_c("photos", "Killed")
        os.makedirs(folder)
        first = os.path.join(folder, "0.png")
        subprocess.run(["convert", "-size", "1200x900", "gradient:red-blue", first], check=True)
        for n in range(1, 120):
            shutil.copy(first, os.path.join(folder, f"{n}.png"))
        output = self.s.drive_c("photos", "Killed.scr")
        old = b"MZ the old screensaver, kept byte for byte"
        with open(output, "wb") as f:
            f.write(old)
        env = dict(self.s.env, LC_ALL="C.UTF-8")
        proc = subprocess.Popen([WINE, self.picpack, "-j", "1", "-o", self.s.windows_path(output),
                                 self.s.windows_path(folder)], env=env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: proc.poll() is None and proc.kill())
        beside = lambda: sorted(n for n in os.listdir(self.s.drive_c("photos")) if n.startswith("Killed."))
        def growing():
            sizes = [os.stat(self.s.drive_c("photos", n)).st_size for n in beside() if n.endswith(".records")]
            return any(size > 1 << 20 for size in sizes)
        self.assertTrue(wait_until(growing, 120, 0.05), f"the build wrote no pictures: {beside()}")
        self.assertIsNone(proc.poll(), "the build ended before it could be killed")
        proc.kill()
        proc.wait(timeout=30)
        self.assertTrue(wait_until(lambda: beside() == ["Killed.scr"], 15), beside())
        with open(output, "rb") as f:
            self.assertEqual(f.read(), old)


if __name__ == "__main__":
    unittest.main()
