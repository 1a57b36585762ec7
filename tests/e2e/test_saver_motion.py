"""Pictures that move while they stand (MOTION) and shows in random order (ORDER=shuffle), as the
screen shows them."""
import os
import time
import unittest

from harness import (SCREEN_H, SCREEN_W, SessionTestCase, Shot, close, flat_jpeg,
                     install_saver, nearest, save_shot, settings_text, start_saver, stop_saver,
                     wait_until)
from test_saver_scale import FILL_LEFT, FILL_W, PHOTO_H, PHOTO_W, pattern_jpeg

# Run alone by the runner (runner.py): the moving picture is measured against the clock, which
# other Wine sessions sharing the processors would disturb.
E2E_SERIAL = True


def fitted_line(values):
    """Least-squares line through (i, values[i]): (intercept, slope)."""
    n = len(values)
    mean_i = (n - 1) / 2
    mean_v = sum(values) / n
    slope = (sum((i - mean_i) * (v - mean_v) for i, v in enumerate(values))
             / sum((i - mean_i) ** 2 for i in range(n)))
    return mean_v - slope * mean_i, slope


def shown_window(shot):
    """The window of the filled picture (1024 x 768 of the photo scaled to 1152 x 768, from
    column 64) that the screen shows, in that picture's pixels, read from the pattern's
    gradients: red grows with the photo's column, green with its row. Returns (left, top, width,
    height) and the worst distance of a column's or row's mean from the fitted line, in levels."""
    # Means of columns and rows over the middle of the screen, clear of any caption.
    columns = [shot.mean(x, SCREEN_H // 4, 1, SCREEN_H // 2, step=4)[0] for x in range(SCREEN_W)]
    rows = [shot.mean(SCREEN_W // 4, y, SCREEN_W // 2, 1, step=4)[1] for y in range(SCREEN_H)]
    # The scaled photo's column X has red 255 * X / (FILL_W - 1); screen column c shows the
    # picture's column left + (c + 0.5) * width / SCREEN_W - 0.5, the scaled photo's FILL_LEFT
    # more. Rows likewise, with no offset.
    red0, red_slope = fitted_line(columns)
    green0, green_slope = fitted_line(rows)
    width = red_slope * SCREEN_W * (FILL_W - 1) / 255
    left = red0 * (FILL_W - 1) / 255 - FILL_LEFT - 0.5 * width / SCREEN_W + 0.5
    height = green_slope * SCREEN_H * (SCREEN_H - 1) / 255
    top = green0 * (SCREEN_H - 1) / 255 - 0.5 * height / SCREEN_H + 0.5
    worst = max(max(abs(v - (red0 + red_slope * i)) for i, v in enumerate(columns)),
                max(abs(v - (green0 + green_slope * i)) for i, v in enumerate(rows)))
    return (left, top, width, height), worst


OLIVE, BLACK = (128, 128, 0), (0, 0, 0)


def covered(session, background, timeout=20):
    """Waits until the first picture's transition has covered the screen: the window has shown
    its background, and then no point of a coarse grid clear of the captions shows it any more
    (the pattern photo never comes near olive or black). Waiting for that, not for a fixed time,
    keeps a slow start from being taken for the move."""
    def points(shot):
        return [shot.px(x, y) for y in range(96, SCREEN_H - 96, 32) for x in range(16, SCREEN_W, 32)]

    def painted():
        return any(close(p, background, 12) for p in points(Shot.grab(session)))

    def done():
        return not any(close(p, background, 12) for p in points(Shot.grab(session)))
    return wait_until(painted, timeout, interval=0.05) and wait_until(done, timeout, interval=0.05)


class SaverMotionTest(SessionTestCase):
    def test_a_zooming_picture_grows_evenly_and_never_shows_its_edge(self):
        photo = pattern_jpeg(self.pics, "pattern-3000x2000.jpg", PHOTO_W, PHOTO_H)
        # One picture filling the screen, standing 10 s and zooming meanwhile.
        path = install_saver(self.s, "Zoom.scr", [photo], settings=settings_text(
            0, background="clOlive", extra_global="SCALE=fill\r\nMOTION=zoom",
            images=[dict(LOCAL="0", WAIT="05", SIZE="0", TRANSITION="01", CAPTION="")]))
        proc, wid = start_saver(self.s, path)
        self.assertIsNotNone(wid, "no saver window")
        self.addCleanup(lambda: self.assertEqual(stop_saver(self.s, proc, wid), 0))

        # The first picture comes a second after the start, its transition takes a second and a
        # half, and its move runs from then to 11 s: the first grab half a second after the
        # transition has covered the screen, the second 3 s later.
        self.assertTrue(covered(self.s, OLIVE), "the picture never covered the screen")
        time.sleep(0.5)
        early = Shot.grab(self.s)
        time.sleep(3.0)
        late = Shot.grab(self.s)
        save_shot(self.s, early, "saver-motion-zoom-early.png")
        save_shot(self.s, late, "saver-motion-zoom-late.png")
        self.assertNotEqual(early.data, late.data, "the picture stood still")

        windows = []
        for shot in (early, late):
            (left, top, width, height), worst = shown_window(shot)
            windows.append((left, top, width, height))
            # The same scale across and down, to within a pixel of the screen: not distorted.
            self.assertAlmostEqual(width * SCREEN_H / SCREEN_W, height, delta=1.0)
            # Between the whole picture and the picture grown by 8 %.
            self.assertLessEqual(width, SCREEN_W + 1)
            self.assertGreaterEqual(width, SCREEN_W / 1.08 - 1)
            # Inside the picture: a filled picture never shows its edge or the background (the
            # edges as read from the gradients, to within their two pixels of precision).
            self.assertGreaterEqual(left, -2)
            self.assertGreaterEqual(top, -2)
            self.assertLessEqual(left + width, SCREEN_W + 2)
            self.assertLessEqual(top + height, SCREEN_H + 2)
            self.assertEqual(shot.count(0, 0, SCREEN_W, SCREEN_H,
                                        lambda p: abs(p[0] - 128) < 12 and abs(p[1] - 128) < 12
                                        and p[2] < 12), 0)
            # Smooth: every column's and row's mean lies on the gradient, no steps.
            self.assertLess(worst, 6)
        # Growing: the later window is smaller, by more than a few pixels.
        self.assertLess(windows[1][2], windows[0][2] - 8, windows)

    def test_captions_stand_still_over_a_moving_picture(self):
        photo = pattern_jpeg(self.pics, "pattern-3000x2000.jpg", PHOTO_W, PHOTO_H)
        path = install_saver(self.s, "PanCaptions.scr", [photo], settings=settings_text(
            0, caption="Top caption stays still",
            extra_global="SCALE=fill\r\nMOTION=pan\r\nCAPTIONCOLOR=clWhite\r\nCAPTIONSIZE=40"
                         "\r\nCAPTIONSHADOW=1",
            images=[dict(LOCAL="1", WAIT="05", SIZE="0", TRANSITION="01",
                         CAPTION="A picture's caption")]))
        proc, wid = start_saver(self.s, path)
        self.assertIsNotNone(wid, "no saver window")
        self.addCleanup(lambda: self.assertEqual(stop_saver(self.s, proc, wid), 0))
        self.assertTrue(covered(self.s, BLACK), "the picture never covered the screen")
        time.sleep(1.0)
        early = Shot.grab(self.s)
        time.sleep(1.5)
        late = Shot.grab(self.s)
        save_shot(self.s, late, "saver-motion-pan-captions.png")
        self.assertNotEqual(early.data, late.data, "the picture stood still")

        def text(shot, top, bottom):
            """Where the white text is in a strip of rows."""
            return {(x, y) for y in range(top, bottom) for x in range(SCREEN_W)
                    if min(shot.px(x, y)) > 235}

        # The text of both captions, at the top and at the foot, stands exactly where it stood.
        for top, bottom in ((0, 80), (SCREEN_H - 80, SCREEN_H)):
            before, after = text(early, top, bottom), text(late, top, bottom)
            self.assertGreater(len(before), 500, f"no caption in rows {top}-{bottom}")
            self.assertEqual(before, after, f"the caption in rows {top}-{bottom} moved")


COLOURS = {"red": (220, 30, 30), "green": (30, 200, 40), "blue": (30, 40, 220),
           "yellow": (230, 220, 30)}


class SaverShuffleTest(SessionTestCase):
    def play(self, path, changes):
        """Starts the saver and writes down the colour of every picture it shows until `changes`
        pictures have come; returns their names in order."""
        proc, wid = start_saver(self.s, path)
        self.assertIsNotNone(wid, "no saver window")
        seen = []
        end = time.time() + 6 * changes + 10
        while len(seen) < changes and time.time() < end:
            colour = Shot.grab(self.s, SCREEN_W // 2, SCREEN_H // 2, 1, 1).px(0, 0)
            name = nearest(colour, COLOURS)
            # Only a whole, settled picture counts (the transition mixes two).
            if sum(abs(a - b) for a, b in zip(colour, COLOURS[name])) < 40 and (
                    not seen or seen[-1] != name):
                seen.append(name)
            time.sleep(0.2)
        self.assertEqual(stop_saver(self.s, proc, wid), 0)
        return seen

    def test_each_pass_plays_every_picture_once_in_a_new_order(self):
        names = list(COLOURS)
        pictures = [flat_jpeg(self.pics, f"shuffle-{n}.jpg", COLOURS[n], 320, 240) for n in names]
        # 2 s a picture, a second and a half of it the transition.
        path = install_saver(self.s, "Shuffle.scr", pictures, settings=settings_text(
            len(pictures) - 1, extra_global="ORDER=shuffle\r\nSCALE=fill",
            images=[dict(LOCAL="0", WAIT="01", SIZE="0", TRANSITION="01", CAPTION="")
                    for _ in pictures]))
        orders = []
        for run in range(3):
            seen = self.play(path, 2 * len(names))
            self.assertEqual(len(seen), 2 * len(names), seen)
            # Every picture once a pass, and never twice in a row across the seam.
            self.assertEqual(sorted(seen[:len(names)]), sorted(names), seen)
            self.assertEqual(sorted(seen[len(names):]), sorted(names), seen)
            orders.append(seen)
        # Not the play list's order, and not the same order every time, from the first pass on
        # (the order is drawn from a generator seeded at each start).
        self.assertTrue(any(o[:len(names)] != names for o in orders), orders)
        self.assertGreater(len({tuple(o) for o in orders}), 1, orders)
        self.assertGreater(len({tuple(o[:len(names)]) for o in orders}), 1, orders)


if __name__ == "__main__":
    unittest.main()
