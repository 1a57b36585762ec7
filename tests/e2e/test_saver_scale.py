"""Pictures scaled to fit or fill the screen, keeping their shape: where they land, what the
screen shows of them, and the background around them, at the end of the transition and during
it."""
import os
import subprocess
import time
import unittest

from harness import (SCREEN_H, SCREEN_W, SessionTestCase, Shot, close, install_saver,
                     mean_difference, save_shot, settings_text, settled_screen, start_saver,
                     stop_saver)

# Run alone by the runner (runner.py): the reveal is sampled mid-transition, which other Wine
# sessions sharing the processors would disturb.
E2E_SERIAL = True

OLIVE = (128, 128, 0)
PHOTO_W, PHOTO_H = 3000, 2000
# 3000 x 2000 fitted to 1024 x 768: 1024 x 683 (682.67 rounded), top 384 - 341 = 43.
FIT_TOP, FIT_H = 43, 683
# Filled: 1152 x 768, its middle 1024 columns from 64 on.
FILL_W, FILL_LEFT = 1152, 64


def pattern_jpeg(directory, name, width, height):
    """A photo-like JPEG whose every part differs: red grows from left to right, green from top
    to bottom, and blue is a plasma fractal kept above 64, so it never comes near the olive
    background or black."""
    path = os.path.join(directory, name)
    if not os.path.exists(path):
        subprocess.run(["convert",
                        "(", "-size", f"{height}x{width}", "gradient:white-black", "-rotate", "90", ")",
                        "(", "-size", f"{width}x{height}", "gradient:black-white", ")",
                        "(", "-seed", "11", "-size", f"{width // 4}x{height // 4}", "plasma:fractal",
                         "-colorspace", "gray", "-resize", f"{width}x{height}!", "+level", "25%,100%", ")",
                        "-combine", "-quality", "92", path], check=True)
    return path


def resized(path, width, height, crop=None):
    """The picture resized smoothly (ImageMagick's default filter) to width x height, and cut to
    crop = (x, y, w, h) when given, as a Shot."""
    cmd = ["convert", path, "-resize", f"{width}x{height}!"]
    if crop:
        x, y, width, height = crop
        cmd += ["-crop", f"{width}x{height}+{x}+{y}", "+repage"]
    data = subprocess.run(cmd + ["-depth", "8", "rgb:-"], stdout=subprocess.PIPE, check=True).stdout
    return Shot(data=data, width=width, height=height)


def is_background(p):
    return close(p, OLIVE, 40)


class SaverScaleTest(SessionTestCase):
    def show(self, name, settings):
        photo = pattern_jpeg(self.pics, "pattern-3000x2000.jpg", PHOTO_W, PHOTO_H)
        path = install_saver(self.s, name, [photo], settings=settings)
        proc, wid = start_saver(self.s, path)
        self.assertIsNotNone(wid, f"no {name} window")
        self.addCleanup(lambda: self.assertEqual(stop_saver(self.s, proc, wid), 0))
        return photo

    def mid_transition(self, name, x, y, length, down):
        """Watches the line of `length` pixels from (x, y), down the screen or across it, while
        the picture is revealed over it, until between a fifth and four fifths of it shows the
        picture after it has shown the background; then keeps a grab of the whole screen.
        Returns the line as seen (a list of whether each pixel shows the picture) and that grab,
        or (None, None) when no such moment was seen."""
        # The line counts only once it has shown the background: until the window has painted,
        # the screen behind it (not the background) would pass for the picture shown whole.
        painted = False
        end = time.time() + 20
        while time.time() < end:
            line = Shot.grab(self.s, x, y, 1, length) if down else Shot.grab(self.s, x, y, length, 1)
            shown = [not is_background(line.px(0, i) if down else line.px(i, 0)) for i in range(length)]
            part = sum(shown) / length
            if part < 0.2:
                painted = True
            elif painted and part <= 0.8:
                return shown, save_shot(self.s, Shot.grab(self.s), name)
            elif painted:
                break
            time.sleep(0.02)
        return None, None

    def test_fit_shows_the_whole_photo_between_background_bands(self):
        photo = self.show("ScaleFit.scr", settings_text(
            0, background="clOlive", extra_global="SCALE=fit",
            images=[dict(LOCAL="0", WAIT="00", SIZE="1", TRANSITION="03", CAPTION="")]))

        # Top to bottom over the picture's own rectangle: down the middle column the revealed
        # pixels are the upper ones, and the bands stay background meanwhile.
        column, _ = self.mid_transition("saver-scale-fit-mid-transition.png",
                                           SCREEN_W // 2, 0, SCREEN_H, down=True)
        self.assertIsNotNone(column, "no partial state of the transition was seen")
        revealed = [y for y, shown in enumerate(column) if shown]
        hidden = [y for y, shown in enumerate(column) if not shown and FIT_TOP <= y < FIT_TOP + FIT_H]
        self.assertEqual(revealed[0], FIT_TOP)
        self.assertLess(revealed[-1], hidden[0])
        self.assertLess(revealed[-1], FIT_TOP + FIT_H)

        shot = settled_screen(self.s, lambda sh: not is_background(sh.px(SCREEN_W // 2, FIT_TOP + FIT_H - 1)))
        save_shot(self.s, shot, "saver-scale-fit.png")
        bottom = FIT_TOP + FIT_H
        # The bands: every pixel the background colour, up to the picture's first and from after
        # its last row.
        self.assertEqual(shot.count(0, 0, SCREEN_W, FIT_TOP, lambda p: not close(p, OLIVE, 8)), 0)
        self.assertEqual(shot.count(0, bottom, SCREEN_W, SCREEN_H - bottom,
                                    lambda p: not close(p, OLIVE, 8)), 0)
        # The picture: no background anywhere in its 1024 x 683, and the whole photo in it.
        self.assertEqual(shot.count(0, FIT_TOP, SCREEN_W, FIT_H, is_background), 0)
        reference = resized(photo, SCREEN_W, FIT_H)
        self.assertLess(mean_difference(shot, 0, FIT_TOP, reference, step=4), 2)
        # Its corners hold the photo's corners: red grows to the right, green downwards.
        left_top, right_bottom = shot.px(2, FIT_TOP + 2), shot.px(SCREEN_W - 3, bottom - 3)
        self.assertTrue(left_top[0] < 16 and left_top[1] < 16, left_top)
        self.assertTrue(right_bottom[0] > 239 and right_bottom[1] > 239, right_bottom)

    def test_fill_covers_the_screen_with_the_middle_of_the_photo(self):
        # The picture's own SCALE, over a SIZE that would stretch it out of shape.
        photo = self.show("ScaleFill.scr", settings_text(
            0, background="clOlive",
            images=[dict(LOCAL="0", WAIT="00", SIZE="0", TRANSITION="01", CAPTION="", SCALE="FILL")]))

        # Left to right over the whole screen: along the middle row the revealed pixels are the
        # left ones, from the screen's edge on.
        row, _ = self.mid_transition("saver-scale-fill-mid-transition.png",
                                        0, SCREEN_H // 2, SCREEN_W, down=False)
        self.assertIsNotNone(row, "no partial state of the transition was seen")
        revealed = [x for x, shown in enumerate(row) if shown]
        hidden = [x for x, shown in enumerate(row) if not shown]
        self.assertEqual(revealed[0], 0)
        self.assertLess(revealed[-1], hidden[0])

        shot = settled_screen(self.s, lambda sh: not is_background(sh.px(SCREEN_W - 2, SCREEN_H - 2)))
        save_shot(self.s, shot, "saver-scale-fill.png")
        self.assertEqual(shot.count(0, 0, SCREEN_W, SCREEN_H, is_background), 0)
        reference = resized(photo, FILL_W, SCREEN_H, crop=(FILL_LEFT, 0, SCREEN_W, SCREEN_H))
        self.assertLess(mean_difference(shot, 0, 0, reference, step=4), 2)
        # The sides are cut: the left edge shows red of column 64 of 1152, not of column 0.
        left_edge = shot.mean(0, SCREEN_H // 2 - 50, 4, 100)[0]
        self.assertTrue(abs(left_edge - 255 * FILL_LEFT / FILL_W) < 8, left_edge)


if __name__ == "__main__":
    unittest.main()
