"""The show on every monitor (MONITORS=each or match): two monitors of different shapes, a
1280 x 720 primary beside a portrait 600 x 800 one, each showing pictures of its own and changing
at its own moments; matched, the portrait monitor shows the portrait pictures."""
import time
import unittest

from harness import (SessionTestCase, Shot, close, flat_jpeg, install_saver, nearest, save_shot,
                     start_saver, stop_saver)
from test_saver_screens import TwoMonitorSession

BLACK, WHITE = (0, 0, 0), (255, 255, 255)
COLOURS = {"red": (255, 0, 0), "green": (0, 255, 0), "blue": (0, 0, 255), "yellow": (255, 255, 0),
           "black": BLACK, "white": WHITE}
PRIMARY = (640, 360)   # the middle of the primary monitor
PORTRAIT = (1580, 400)  # the middle of the portrait monitor, at (1280, 0)-(1880, 800)
STRIP = 16


def colour_at(shot, point):
    """The name of the picture colour nearest the pixel, or None when it lies between colours (a
    transition's box edge)."""
    pixel = shot.px(*point)
    name = nearest(pixel, COLOURS)
    return name if close(pixel, COLOURS[name], 40) else None


class ShowOnEveryMonitorTest(SessionTestCase):
    @classmethod
    def new_session(cls):
        return TwoMonitorSession(screens=((1280, 720), (600, 800)))

    def pictures(self):
        # Two landscape pictures, then two portrait ones.
        return [flat_jpeg(self.pics, "red.jpg", COLOURS["red"], 64, 48),
                flat_jpeg(self.pics, "green.jpg", COLOURS["green"], 64, 48),
                flat_jpeg(self.pics, "blue.jpg", COLOURS["blue"], 48, 64),
                flat_jpeg(self.pics, "yellow.jpg", COLOURS["yellow"], 48, 64)]

    def play(self, name, monitors, seconds, prefix):
        """Starts a show of the four pictures (6 s each, effect 1) and follows the middle of both
        monitors for `seconds`: a list of (time, primary colour, portrait colour), with
        screenshots of the whole desktop kept now and then (mid-transition ones among them)."""
        self.s.mousemove(5, 700)
        path = install_saver(self.s, name, self.pictures(), "--monitors", monitors, "--wait", "3",
                             "--transition", "1", "--caption", "Holiday")
        proc, wid = start_saver(self.s, path)
        self.assertIsNotNone(wid)
        self.addCleanup(stop_saver, self.s, proc, wid)
        samples, kept, start = [], 0, time.time()
        while time.time() - start < seconds:
            shot = Shot.grab(self.s)
            now = time.time() - start
            sample = (now, colour_at(shot, PRIMARY), colour_at(shot, PORTRAIT))
            if kept < 12 and (not samples or sample[1:] != samples[-1][1:]):
                save_shot(self.s, shot, f"{prefix}-{kept:02d}.png")
                kept += 1
            samples.append(sample)
        self.assertIsNone(proc.poll(), "the show ended by itself")
        return samples

    @staticmethod
    def changes(samples, monitor):
        """(moment, colour) of each new settled picture colour on a monitor (1: primary,
        2: portrait), in order."""
        seen, last = [], None
        for sample in samples:
            colour = sample[monitor]
            if colour in (None, "black", "white") or colour == last:
                continue
            seen.append((sample[0], colour))
            last = colour
        return seen

    def test_each_monitor_shows_pictures_of_its_own_changing_at_its_own_moments(self):
        samples = self.play("Each.scr", "each", 16, "saver-monitors-each")
        primary, portrait = self.changes(samples, 1), self.changes(samples, 2)
        # The primary starts at the first picture and the portrait monitor one picture later,
        # each then taking every other picture.
        self.assertEqual([c for _, c in primary][:3], ["red", "blue", "red"], samples)
        self.assertEqual([c for _, c in portrait][:2], ["green", "yellow"], samples)
        # The monitors change half a display time (3 s) apart, never together.
        for moment, _ in portrait[:2]:
            nearest_primary = min(abs(moment - m) for m, _ in primary)
            self.assertGreater(nearest_primary, 1.5, (primary, portrait))
        # Once both show a picture, they never show the same one.
        both = [s for s in samples if s[1] and s[2] and s[1] in ("red", "green", "blue", "yellow")
                and s[2] in ("red", "green", "blue", "yellow")]
        self.assertTrue(both)
        self.assertTrue(all(p != q for _, p, q in both), both)
        # The top caption stands on both monitors.
        shot = Shot.grab(self.s)
        save_shot(self.s, shot, "saver-monitors-each-captions.png")
        self.assertGreater(shot.count_bright(0, 0, 1280, STRIP), 20)
        self.assertGreater(shot.count_bright(1280, 0, 600, STRIP), 20)

    def test_matched_the_portrait_monitor_shows_the_portrait_pictures(self):
        samples = self.play("Match.scr", "match", 14, "saver-monitors-match")
        primary = {c for _, c in self.changes(samples, 1)}
        portrait = {c for _, c in self.changes(samples, 2)}
        self.assertEqual(primary, {"red", "green"}, samples)
        self.assertEqual(portrait, {"blue", "yellow"}, samples)
        # A portrait picture fitted to the portrait monitor: 600 x 800, the monitor whole.
        shot = Shot.grab(self.s)
        colour = colour_at(shot, PORTRAIT)
        box = shot.bbox(COLOURS[colour])
        self.assertIsNotNone(box)
        left, top, width, height = box
        self.assertEqual((left, width), (1280, 600), box)
        self.assertGreaterEqual(height, 800 - 2 * STRIP, box)


if __name__ == "__main__":
    unittest.main()
