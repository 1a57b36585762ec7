"""Big shows: a package of hundreds of megabytes plays without being held in memory, a broken
record is reported at its own tick although it was read ahead, and the running screensaver's
file can be renamed away and replaced on disk while the show goes on."""
import os
import struct
import time
import unittest

from harness import (SCREEN_H, SCREEN_W, SessionTestCase, Shot, build_tool, close, flat_jpeg,
                     install_saver, photo_jpeg, save_shot, settings_text, start_saver, stop_saver,
                     wait_until)
import test_saver_errors as errors  # the package layout and the error box's title

RED, GREEN, BLUE = (255, 0, 0), (0, 255, 0), (0, 0, 255)
MB = 1 << 20


def record_offsets(data):
    """File offsets of the length fields of every record."""
    offsets, at = [], errors.package_layout(data)[2]
    while at + 4 <= len(data):
        offsets.append(at)
        at += 4 + struct.unpack_from("<I", data, at)[0]
    return offsets


def memory_kb(pid, field):
    """A figure of /proc/<pid>/status in kB (VmRSS: resident now, VmHWM: the peak)."""
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return None


def image(wait="01", size="0", transition="01"):
    return dict(LOCAL="0", WAIT=wait, SIZE=size, TRANSITION=transition, CAPTION="")


class SaverBigTest(SessionTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.wintext = build_tool("wintext.c", "wintext.exe", unicode=True)
        cls.replacefile = build_tool("replacefile.c", "replacefile.exe", unicode=True)

    def colour_shown(self, colour, timeout=30):
        """Waits until a corner area of the screen (clear of the captions and of a message box)
        shows colour; returns whether it did."""
        seen = []

        def shows():
            seen.append(Shot.grab(self.s, 60, 60, 40, 40).mean(0, 0, 40, 40))
            return close(seen[-1], colour, 30)
        if wait_until(shows, timeout, interval=0.2):
            return True
        print(f"\nwanted {colour}, saw {sorted(set(seen))}")
        return False

    def test_a_300_mb_package_plays_without_being_held_in_memory(self):
        # Photos of 3000 x 2000 repeated to about 300 MB, stretched over the screen; the file is
        # made in the session's directory and goes with it.
        photos = [photo_jpeg(self.pics, f"big{n}.jpg", 3000, 2000, seed=n) for n in (1, 2)]
        each = sum(os.path.getsize(p) for p in photos) / 2
        count = int(300 * MB // each) + 1
        pictures = [photos[n % 2] for n in range(count)]
        settings = settings_text(count - 1, images=[image(wait="02")] * count)
        path = install_saver(self.s, "Big.scr", pictures, settings=settings)
        size = os.path.getsize(path)
        self.assertGreater(size, 290 * MB)
        # Generous: on a busy machine the first start of a program this size can take long.
        proc, wid = start_saver(self.s, path, timeout=180)
        if wid is None:
            names = [self.s.xdotool("getwindowname", str(w)) for w in self.s.find_windows(".*")]
            self.fail(f"no saver window; exit code {proc.poll()}, windows {names}")
        self.addCleanup(stop_saver, self.s, proc, wid)
        # The first picture arrives, then the second.
        shown = wait_until(lambda: Shot.grab(self.s).mean(0, 20, SCREEN_W, SCREEN_H - 40, step=16)
                           != (0, 0, 0), 120, interval=0.5)
        self.assertTrue(shown, "no picture shown")
        time.sleep(6)
        save_shot(self.s, Shot.grab(self.s), "saver-big-package.png")
        self.assertIsNone(proc.poll())
        self.assertEqual(self.s.find_windows("Big"), [], "an error box came up")
        peak = memory_kb(proc.pid, "VmHWM")
        now = memory_kb(proc.pid, "VmRSS")
        self.assertIsNotNone(peak, "no memory figures of the saver's process")
        self.assertLess(peak, 150 * 1024, f"peak working set {peak} kB, now {now} kB")

    def test_a_broken_third_record_fails_at_the_third_tick(self):
        cases = [
            ("BrokenThird.scr", lambda body: b"NOT A JPEG STREAM " * 8, "unrecognized JPEG stream"),
            ("LongThird.scr", None, "Stream read error"),
        ]
        red = flat_jpeg(self.pics, "red.jpg", RED, 320, 240)
        green = flat_jpeg(self.pics, "green.jpg", GREEN, 320, 240)
        blue = flat_jpeg(self.pics, "blue.jpg", BLUE, 320, 240)
        for name, body, message in cases:
            with self.subTest(name=name):
                settings = settings_text(2, images=[image(wait="03")] * 3)
                path = install_saver(self.s, name, [red, green, blue], settings=settings)
                with open(path, "rb") as f:
                    data = f.read()
                third = record_offsets(data)[2]
                if body:
                    new = body(data[third + 4:])
                    data = data[:third] + struct.pack("<I", len(new)) + new
                else:
                    data = data[:third] + struct.pack("<I", 0x7FFFFFF0) + data[third + 4:]
                with open(path, "wb") as f:
                    f.write(data)

                title = errors.application_title(name)
                proc, wid = start_saver(self.s, path)
                self.assertIsNotNone(wid)
                self.addCleanup(stop_saver, self.s, proc, wid)
                self.assertTrue(self.colour_shown(RED), "the first picture is not shown")
                self.assertTrue(self.colour_shown(GREEN), "the second picture is not shown")
                # Each picture stays 6 s; the third record was read ahead well before its tick,
                # but its error belongs to the third tick.
                time.sleep(1.5)
                self.assertEqual(self.s.find_windows(title), [], "error box before the third tick")
                box = self.s.wait_window(title, 30)
                self.assertIsNotNone(box, f"no error box captioned {title}")
                r = self.s.wine(self.wintext, title)
                texts = [line.split("\t", 1)[1] for line in r.stdout.splitlines() if "\t" in line]
                self.assertTrue(any(t.rstrip(".") == message for t in texts), texts)
                # The show stopped on what the screen showed.
                self.assertTrue(self.colour_shown(GREEN, timeout=2))
                self.s.key(box, "Return")
                self.assertTrue(wait_until(lambda: not self.s.find_windows(title), 20))
                # Input still closes the stopped show.
                self.assertEqual(stop_saver(self.s, proc, wid), 0)

    def test_the_running_screensavers_file_can_be_renamed_away_and_replaced(self):
        red = flat_jpeg(self.pics, "red.jpg", RED, 320, 240)
        green = flat_jpeg(self.pics, "green.jpg", GREEN, 320, 240)
        settings = settings_text(1, images=[image(wait="01")] * 2)
        path = install_saver(self.s, "Replaced.scr", [red, green], settings=settings)
        # The new file is another show: a single blue picture.
        blue = flat_jpeg(self.pics, "blue.jpg", BLUE, 320, 240)
        fresh = install_saver(self.s, "Fresh.scr", [blue], "--size", "0", "--wait", "1")
        proc, wid = start_saver(self.s, path)
        self.assertIsNotNone(wid)
        self.addCleanup(stop_saver, self.s, proc, wid)
        self.assertTrue(self.colour_shown(RED))
        self.assertTrue(self.colour_shown(GREEN))
        r = self.s.wine(self.replacefile, self.s.windows_path(path), self.s.windows_path(fresh))
        self.assertEqual(r.returncode, 0, r.stdout)
        with open(path, "rb") as f, open(fresh, "rb") as g:
            self.assertEqual(f.read(), g.read())
        # The show goes on, still reading the file it started with, and closes on a key.
        self.assertTrue(self.colour_shown(RED))
        self.assertTrue(self.colour_shown(GREEN))
        self.assertTrue(self.colour_shown(RED))
        self.assertIsNone(proc.poll())
        self.assertEqual(stop_saver(self.s, proc, wid), 0)


if __name__ == "__main__":
    unittest.main()
