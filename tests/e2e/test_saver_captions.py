"""Captions in a style of the show's own (CAPTIONCOLOR, CAPTIONSIZE, CAPTIONFONT, CAPTIONSHADOW):
white text of the asked height with a dark outline that reads on a navy background and on a
white picture alike, at 96 and at 192 DPI, and a caption strip that holds only the new caption
while a transition brings a picture with a shorter one."""
import time
import unittest

from harness import (SCREEN_H, SCREEN_W, SessionTestCase, Shot, close, flat_jpeg, install_saver,
                     save_shot, settings_text, settled_screen, start_saver, stop_saver)
from test_saver_screens import HighDpiSession

NAVY, WHITE, RED, BLUE, BLACK = (0, 0, 128), (255, 255, 255), (255, 0, 0), (0, 0, 255), (0, 0, 0)
STYLE = "CAPTIONCOLOR=clWhite\r\nCAPTIONSIZE=40\r\nCAPTIONSHADOW=1"


def white(p):
    return min(p) >= 200


def outline(p):
    """A pixel of the dark outline: darker than every colour the tests put behind the text."""
    return max(p) <= 70


def box_of(shot, match, x, y, w, h):
    """(left, top, right, bottom) of the pixels of an area that match, or None."""
    points = [(xx, yy) for yy in range(y, y + h) for xx in range(x, x + w) if match(shot.px(xx, yy))]
    if not points:
        return None
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    return min(xs), min(ys), max(xs), max(ys)


def image(caption, wait="00", size="1", transition="01"):
    return dict(LOCAL="1", WAIT=wait, SIZE=size, TRANSITION=transition, CAPTION=caption)


class StyledCaptionChecks:
    """The checks of a navy show with white 40-pixel outlined captions, at a screen's scale."""
    scale = 1  # the screen's DPI / 96

    def navy_show(self, name):
        settings = settings_text(0, background="clNavy", caption="Holiday", extra_global=STYLE,
                                 images=[image("Sea by day")])
        red = flat_jpeg(self.pics, "small-red.jpg", RED, 200, 100)
        path = install_saver(self.s, name, [red], settings=settings)
        self.s.mousemove(100, 400)
        proc, wid = start_saver(self.s, path)
        self.assertIsNotNone(wid)
        self.addCleanup(stop_saver, self.s, proc, wid)
        return settled_screen(self.s, lambda sh: close(sh.px(SCREEN_W // 2, SCREEN_H // 2), RED, 40))

    def check_outlined_text(self, shot, top, height, where):
        """White text of about 40 pixels (times the scale) in the strip, centred, each glyph
        ringed by the dark outline, and navy around it."""
        s = self.scale
        text = box_of(shot, white, 0, top, SCREEN_W, height)
        self.assertIsNotNone(text, f"no white text in the {where} strip")
        left, t, right, bottom = text
        # From the tops of "H", "l", "d" to the bottom of "y": about the character height.
        self.assertGreaterEqual(bottom - t + 1, 30 * s, text)
        self.assertLessEqual(bottom - t + 1, 48 * s, text)
        self.assertLess(abs((left + right) / 2 - SCREEN_W / 2), 20 * s, text)
        # The outline: dark pixels next to the white ones, around the whole text and no further
        # than a few pixels from it.
        dark = box_of(shot, outline, 0, top, SCREEN_W, height)
        self.assertIsNotNone(dark, f"no outline in the {where} strip")
        self.assertLess(dark[0], left)
        self.assertGreater(dark[2], right)
        self.assertLessEqual(left - dark[0], 12 * s)
        self.assertLessEqual(dark[2] - right, 12 * s)
        ringed = sum(1 for y in range(t, bottom + 1) for x in range(left, right + 1)
                     if white(shot.px(x, y)) and outline(shot.px(x - 2 * s, y)))
        self.assertGreater(ringed, 10 * s)
        self.assertGreater(shot.count(0, top, SCREEN_W, height, lambda p: close(p, NAVY, 30)), 1000)


class StyledCaptionsTest(StyledCaptionChecks, SessionTestCase):
    def test_white_outlined_40_pixel_captions_on_navy(self):
        shot = self.navy_show("NavyStyled.scr")
        save_shot(self.s, shot, "saver-captions-styled-navy.png")
        self.check_outlined_text(shot, 0, 70, "top")
        self.check_outlined_text(shot, SCREEN_H - 70, 70, "bottom")
        # Nothing of the captions' colours beyond their strips.
        self.assertEqual(shot.count(0, 70, SCREEN_W, SCREEN_H - 140, white), 0)

    def test_outline_sets_white_text_off_a_white_picture(self):
        # A white picture over the whole screen: the white text shows only through its outline.
        settings = settings_text(0, background="clNavy", caption="", extra_global=STYLE,
                                 images=[image("Snow field", size="0")])
        snow = flat_jpeg(self.pics, "white.jpg", WHITE, 64, 48)
        path = install_saver(self.s, "OnWhite.scr", [snow], settings=settings)
        proc, wid = start_saver(self.s, path)
        self.assertIsNotNone(wid)
        self.addCleanup(stop_saver, self.s, proc, wid)
        shot = settled_screen(self.s, lambda sh: close(sh.px(SCREEN_W // 2, SCREEN_H // 2), WHITE, 30))
        save_shot(self.s, shot, "saver-captions-styled-on-white.png")
        dark = box_of(shot, outline, 0, SCREEN_H - 70, SCREEN_W, 70)
        self.assertIsNotNone(dark, "the caption does not show on the white picture")
        left, top, right, bottom = dark
        self.assertGreater(right - left, 100, dark)
        self.assertGreaterEqual(bottom - top + 1, 30, dark)
        self.assertLess(abs((left + right) / 2 - SCREEN_W / 2), 20, dark)
        # Inside the outline the letters stay white: white pixels enclosed left and right by
        # dark ones on the same row.
        enclosed = 0
        for y in range(top, bottom + 1):
            row = [shot.px(x, y) for x in range(left, right + 1)]
            for i in range(1, len(row) - 1):
                if white(row[i]) and any(outline(p) for p in row[max(0, i - 6):i]) \
                        and any(outline(p) for p in row[i + 1:i + 7]):
                    enclosed += 1
        self.assertGreater(enclosed, 50)
        # No top caption: the top of the picture is white to the edge.
        self.assertEqual(shot.count(0, 0, SCREEN_W, 60, outline), 0)

    def test_strip_holds_only_the_new_caption_while_boxes_arrive(self):
        # Full-screen pictures under the strips; the new caption is much shorter than the old,
        # so any pixel of the old one (text or outline) left in a box the effect has not reached
        # shows beside it.
        settings = settings_text(1, caption="", extra_global=STYLE, images=[
            image("Fresh flower in the morning garden", wait="01", size="0", transition="35"),
            image("Storm", size="0", transition="35")])
        pictures = [flat_jpeg(self.pics, "red.jpg", RED, 64, 48),
                    flat_jpeg(self.pics, "blue.jpg", BLUE, 64, 48)]
        path = install_saver(self.s, "CleanStyled.scr", pictures, settings=settings)
        proc, wid = start_saver(self.s, path)
        self.assertIsNotNone(wid)
        self.addCleanup(stop_saver, self.s, proc, wid)

        strip_top = SCREEN_H - 60

        def both_pictures(shot):
            samples = [shot.px(x, y) for x in range(0, SCREEN_W, 4) for y in range(0, shot.height, 4)]
            return all(sum(1 for p in samples if close(p, c, 40)) > 20 for c in (RED, BLUE))

        mid = []  # the bottom strip during the second transition, old and new boxes in it
        end = time.time() + 40
        while time.time() < end and len(mid) < 6:
            shot = Shot.grab(self.s, 0, strip_top, SCREEN_W, SCREEN_H - strip_top)
            if both_pictures(shot):
                mid.append(shot)
            elif mid:
                break
        self.assertGreaterEqual(len(mid), 2, "no partial state of the second transition was seen")

        final = settled_screen(self.s, lambda sh: close(sh.px(SCREEN_W // 2, SCREEN_H // 2), BLUE, 40)
                               and close(sh.px(4, SCREEN_H - 4), BLUE, 40))
        save_shot(self.s, final, "saver-captions-styled-clean-end.png")
        # The new caption's columns: wherever it, its outline and the outline's soft edge differ
        # from the blue picture.
        storm = box_of(final, lambda p: not close(p, BLUE, 40), 0, strip_top, SCREEN_W, SCREEN_H - strip_top)
        self.assertIsNotNone(storm, "no caption at the end")
        left, _, right, _ = storm
        self.assertLess(right - left, 200, "the end shows more than the short caption")
        for n, shot in enumerate(mid):
            save_shot(self.s, shot, f"saver-captions-styled-clean-mid-{n}.png")
            # Outside the new caption and its outline only the two pictures' colours.
            stray = [(x, y) for y in range(shot.height) for x in range(SCREEN_W)
                     if not left <= x <= right and not (close(shot.px(x, y), RED, 40)
                                                        or close(shot.px(x, y), BLUE, 40))]
            self.assertEqual(stray[:10], [], "pixels of the old caption stay in the strip")


class HighDpiStyledCaptionsTest(StyledCaptionChecks, SessionTestCase):
    scale = 2

    @classmethod
    def new_session(cls):
        return HighDpiSession()

    def test_caption_size_follows_the_dpi(self):
        shot = self.navy_show("NavyStyled192.scr")
        save_shot(self.s, shot, "saver-captions-styled-192dpi.png")
        self.check_outlined_text(shot, 0, 130, "top")
        self.check_outlined_text(shot, SCREEN_H - 130, 130, "bottom")


if __name__ == "__main__":
    unittest.main()
