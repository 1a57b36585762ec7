"""The saver's temporary files (the settings text and the sound): written while it starts, and
none of them left behind once it has closed."""
import os
import shutil
import unittest

from harness import (SCREEN_H, SCREEN_W, SessionTestCase, close, flat_jpeg, install_saver,
                     settled_screen, silent_wave, start_saver, stop_saver)

RED = (255, 0, 0)
NAMES = ("lum_temp.wok", "lum_temp.wav")


class SaverTempFilesTest(SessionTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.picture = flat_jpeg(cls.s.tmp, "red.jpg", RED, 320, 240)
        cls.sound = silent_wave(os.path.join(cls.s.tmp, "chime.wav"))
        temp = cls.s.wine("cmd", "/c", "echo %TEMP%").stdout.strip()
        cls.user_temp = cls.s.drive_c(*temp[3:].split("\\"))
        cls.engine_dir = cls.s.drive_c("saver")

    def present(self, directory):
        return sorted(n for n in NAMES if os.path.isfile(os.path.join(directory, n)))

    def run_until_picture(self, name, *options):
        path = install_saver(self.s, name, [self.picture], "--wait", "0", "--transition", "1",
                             *options)
        proc, wid = start_saver(self.s, path)
        self.assertIsNotNone(wid)
        self.addCleanup(stop_saver, self.s, proc, wid)
        centre = (SCREEN_W // 2, SCREEN_H // 2)
        shot = settled_screen(self.s, lambda sh: close(sh.px(*centre), RED, 40))
        self.assertTrue(close(shot.px(*centre), RED, 40), "the picture never appeared")
        return proc, wid

    def close_saver(self, proc, wid):
        self.assertEqual(stop_saver(self.s, proc, wid, key="a"), 0)

    def test_no_temporary_file_is_left_behind(self):
        # options, the files present in the engine's directory while the show runs
        for options, while_running in [((), []),
                                       (("--sound", self.sound), ["lum_temp.wav"])]:
            with self.subTest(sound=bool(options)):
                proc, wid = self.run_until_picture("Temp.scr", *options)
                self.assertEqual(self.present(self.engine_dir), while_running)
                self.assertEqual(self.present(self.user_temp), [])
                self.close_saver(proc, wid)
                self.assertEqual(self.present(self.engine_dir), [])
                self.assertEqual(self.present(self.user_temp), [])

    def test_engine_directory_that_cannot_take_the_files(self):
        # Wine runs as root here and ignores directory permissions, so a read-only engine
        # directory cannot be made; a directory standing under the settings file's name makes
        # the file impossible to create there all the same. The saver then writes both
        # temporary files in the user's temporary directory, and removes them again.
        blocker = os.path.join(self.engine_dir, "lum_temp.wok")
        os.makedirs(blocker)
        self.addCleanup(shutil.rmtree, blocker)
        proc, wid = self.run_until_picture("Blocked.scr", "--sound", self.sound)
        self.assertEqual(self.present(self.user_temp), ["lum_temp.wav"])
        self.assertEqual(self.present(self.engine_dir), [])
        self.close_saver(proc, wid)
        self.assertEqual(self.present(self.user_temp), [])
        self.assertEqual(self.present(self.engine_dir), [])
        self.assertTrue(os.path.isdir(blocker))


if __name__ == "__main__":
    unittest.main()
