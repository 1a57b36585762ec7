"""Screensaver files with broken packages: the saver reports the failure in an error box captioned
with the application's title, then shows its window in the colour it has by then, and input still
closes it."""
import os
import shutil
import struct
import time
import unittest

from harness import (SAVER_TITLE, SCREEN_H, SCREEN_W, SessionTestCase, Shot, build_tool, close,
                     flat_jpeg, install_saver, save_shot, settings_text, stop_saver)

PACKAGE_OFFSET = 526336
BLACK, NAVY = (0, 0, 0), (0, 0, 128)


def package_layout(data):
    """(settings start, settings length, start of the picture records) of a screensaver file."""
    l1 = struct.unpack_from("<I", data, PACKAGE_OFFSET)[0]
    l2 = struct.unpack_from("<I", data, PACKAGE_OFFSET + 20 + l1)[0]
    l3 = struct.unpack_from("<i", data, PACKAGE_OFFSET + 28 + l1 + l2)[0]
    return PACKAGE_OFFSET + 24 + l1, l2, PACKAGE_OFFSET + 34 + l1 + l2 + l3


def rewrite(path, change):
    with open(path, "rb") as f:
        data = bytearray(f.read())
    data = change(data)
    with open(path, "wb") as f:
        f.write(data)


def first_record_length(length):
    def change(data):
        struct.pack_into("<I", data, package_layout(data)[2], length)
        return data
    return change


def records_replaced(body):
    def change(data):
        return data[:package_layout(data)[2]] + struct.pack("<I", len(body)) + body
    return change


def cut_inside_settings(data):
    start, length, _ = package_layout(data)
    return data[:start + length // 2]


def image(**values):
    entry = dict(LOCAL="0", WAIT="01", SIZE="1", TRANSITION="01", CAPTION="")
    entry.update(values)
    return entry


# name, background, images' settings, COUNT, change to the written file, message, window colour
CASES = [
    ("BadColour.scr", "notacolour", [image()], 0, None,
     "'notacolour' is not a valid integer value", BLACK),
    ("EmptyColour.scr", "", [image()], 0, None, "'' is not a valid integer value", BLACK),
    ("Truncated.scr", "clNavy", [image()], 0, cut_inside_settings, "Stream read error", BLACK),
    ("LongRecord.scr", "clNavy", [image()], 0, first_record_length(0x7FFFFFF0),
     "Stream read error", NAVY),
    ("NotJpeg.scr", "clNavy", [image()], 0, records_replaced(b"NOT A JPEG STREAM " * 8),
     "unrecognized JPEG stream", NAVY),
    ("BadWait.scr", "clNavy", [image(WAIT="xx")], 0, None, "'xx' is not a valid integer value",
     NAVY),
    ("NoPictures.scr", "clNavy", [image()], -1, None, "List index out of bounds (0)", NAVY),
]


def application_title(file_name):
    stem = os.path.splitext(file_name)[0]
    return stem[:1] + stem[1:].lower()


class SaverErrorsTest(SessionTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.wintext = build_tool("wintext.c", "wintext.exe", unicode=True)
        cls.picture = flat_jpeg(cls.s.tmp, "green.jpg", (0, 255, 0), 320, 240)

    def box_texts(self, title):
        r = self.s.wine(self.wintext, title)
        self.assertEqual(r.returncode, 0, f"no window {title}")
        return [line.split("\t", 1)[1] for line in r.stdout.splitlines() if "\t" in line]

    def expect_error_then_plain_window(self, name, message, colour):
        """Runs C:\\saver\\<name>: the error box with message, then the saver's window in colour
        without a picture, which a key closes."""
        title = application_title(name)
        proc = self.s.start_program(self.s.drive_c("saver", name), "/s")
        box = self.s.wait_window(title, 20)
        self.assertIsNotNone(box, f"no error box captioned {title}")
        texts = self.box_texts(title)
        self.assertTrue(any(t.rstrip(".") == message for t in texts), texts)
        self.assertIn("OK", texts)
        self.s.keep(self.s.screenshot(f"{name}.png"), f"saver-error-{name[:-4].lower()}.png")
        self.s.key(box, "Return")
        wid = self.s.wait_window(SAVER_TITLE, 20)
        self.assertIsNotNone(wid)
        self.addCleanup(stop_saver, self.s, proc, wid)
        # Past the time of the first picture: no (further) picture comes, the colour stays.
        time.sleep(3)
        self.assertEqual(self.s.find_windows(title), [])
        shot = Shot.grab(self.s)
        self.assertTrue(close(shot.mean(0, 20, SCREEN_W, SCREEN_H - 40, step=8), colour, 6))
        self.s.key(wid, "a")
        self.assertEqual(self.s.wait_exit(proc), 0)

    def test_broken_packages_show_their_error_and_then_the_coloured_window(self):
        for name, background, images, count, change, message, colour in CASES:
            with self.subTest(name=name):
                settings = settings_text(count, background=background, images=images)
                path = install_saver(self.s, name, [self.picture], settings=settings)
                if change:
                    rewrite(path, change)
                self.expect_error_then_plain_window(name, message, colour)

    def test_temporary_file_that_cannot_be_created_anywhere(self):
        # A directory of the temporary file's name, in the engine's directory and in the user's
        # temporary directory, makes the file impossible to create in either.
        path = install_saver(self.s, "NoTemp.scr", [self.picture])
        temp = self.s.wine("cmd", "/c", "echo %TEMP%").stdout.strip()
        blockers = [self.s.drive_c("saver", "lum_temp.wok"),
                    self.s.drive_c(*temp[3:].split("\\"), "lum_temp.wok")]
        for blocker in blockers:
            os.makedirs(blocker)
            self.addCleanup(shutil.rmtree, blocker)
        self.expect_error_then_plain_window(os.path.basename(path),
                                            "Cannot create file C:\\saver\\lum_temp.wok", BLACK)


if __name__ == "__main__":
    unittest.main()
