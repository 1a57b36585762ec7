"""The running slideshow of PicShow.scr: where pictures land, background and caption colours,
transitions and the order of the pictures."""
import os
import time
import unittest

from harness import (BUILD, SCREEN_H, SCREEN_W, SessionTestCase, Shot, close, decoded_jpeg,
                     flat_jpeg, install_saver, mean_difference, nearest, photo_jpeg, save_shot,
                     settings_text, settled_screen, start_saver, stop_saver)

# Run alone by the runner (runner.py): the transition's half-way state and each caption are looked
# for while the show plays, which other Wine sessions sharing the processors would disturb.
E2E_SERIAL = True

TESTORIG = os.path.join(BUILD, "third_party", "libjpeg-turbo", "testimages", "testorig.jpg")

BLACK, RED, GREEN, BLUE = (0, 0, 0), (255, 0, 0), (0, 255, 0), (0, 0, 255)
NAVY, LIME = (0, 0, 128), (0, 255, 0)
# The caption labels are 13-pixel text in strips along the top and bottom edges.
STRIP = 16


def image(wait="00", size="1", transition="01", local="0", caption=""):
    return dict(LOCAL=local, WAIT=wait, SIZE=size, TRANSITION=transition, CAPTION=caption)


class SaverShowTest(SessionTestCase):
    def show(self, name, pictures, *options, settings=None):
        """Starts a screensaver made of pictures; it is closed again when the test ends."""
        path = install_saver(self.s, name, pictures, *options, settings=settings)
        proc, wid = start_saver(self.s, path)
        self.assertIsNotNone(wid, f"no {name} window")
        self.addCleanup(self.finish, proc, wid)
        return proc, wid

    def finish(self, proc, wid):
        self.assertEqual(stop_saver(self.s, proc, wid), 0)

    def flat(self, colour, w, h):
        return flat_jpeg(self.pics, f"flat-{colour[0]}-{colour[1]}-{colour[2]}-{w}x{h}.jpg", colour,
                         w, h)

    def settled_with(self, colour, x=SCREEN_W // 2, y=SCREEN_H // 2):
        """The screen once its pixel (x, y) shows colour and the transition has ended."""
        shot = settled_screen(self.s, lambda sh: close(sh.px(x, y), colour, 40))
        self.assertTrue(close(shot.px(x, y), colour, 40), f"pixel {x},{y} is {shot.px(x, y)}")
        return shot

    # ---- placement ----------------------------------------------------------------------------
    def test_size_1_picture_is_centred_on_the_background_colour(self):
        # 333 x 201 on 1024 x 768: left 512 - 166 = 346, top 384 - 100 = 284.
        cases = [
            ("CentredBlack.scr", "clBlack", BLACK),
            ("CentredNavy.scr", "clNavy", NAVY),
            ("CentredLime.scr", "$00FF00", LIME),
        ]
        red = self.flat(RED, 333, 201)
        for name, background, expected in cases:
            with self.subTest(background=background):
                proc, wid = self.show(name, [red], "--size", "1", "--wait", "0",
                                      "--transition", "1", "--background", background)
                shot = self.settled_with(RED)
                save_shot(self.s, shot, f"saver-centred-{background.strip('$')}.png")
                self.assertEqual(shot.bbox(RED), (346, 284, 333, 201))
                # All around the picture, away from the caption strips: the background.
                for area in [(0, STRIP, 340, 700), (686, STRIP, 338, 700),
                             (346, STRIP, 333, 260), (346, 491, 333, 260)]:
                    self.assertTrue(close(shot.mean(*area, step=4), expected, 8), area)
                self.finish(proc, wid)

    def test_size_1_photo_is_shown_unchanged_at_its_own_size(self):
        cases = [
            ("TestOrig.scr", TESTORIG),
            ("Plasma.scr", photo_jpeg(self.pics, "plasma-333x201.jpg", 333, 201, seed=7)),
        ]
        for name, photo in cases:
            with self.subTest(photo=os.path.basename(photo)):
                reference = decoded_jpeg(photo)
                x = SCREEN_W // 2 - reference.width // 2
                y = SCREEN_H // 2 - reference.height // 2
                proc, wid = self.show(name, [photo], "--size", "1", "--wait", "0",
                                      "--transition", "3")
                shot = settled_screen(
                    self.s, lambda sh: mean_difference(sh, x, y, reference, step=16) < 12)
                save_shot(self.s, shot, f"saver-photo-{name[:-4].lower()}.png")
                self.assertLess(mean_difference(shot, x, y, reference), 6)
                # One pixel beside the picture on each side is background.
                for px, py in [(x - 1, y), (x + reference.width, y), (x, y - 1),
                               (x, y + reference.height)]:
                    self.assertEqual(shot.px(px, py), BLACK, (px, py))
                self.finish(proc, wid)

    def test_size_0_picture_is_stretched_over_the_whole_screen(self):
        cases = [
            ("StretchFlat.scr", self.flat(GREEN, 64, 48)),
            ("StretchPhoto.scr", photo_jpeg(self.pics, "plasma-200x150.jpg", 200, 150, seed=3)),
        ]
        for name, picture in cases:
            with self.subTest(picture=os.path.basename(picture)):
                reference = decoded_jpeg(picture, SCREEN_W, SCREEN_H)
                proc, wid = self.show(name, [picture], "--size", "0", "--wait", "0",
                                      "--transition", "1")
                corner = reference.px(SCREEN_W - 8, SCREEN_H - 8)
                shot = settled_screen(
                    self.s, lambda sh: close(sh.px(SCREEN_W - 8, SCREEN_H - 8), corner, 30))
                save_shot(self.s, shot, f"saver-{name[:-4].lower()}.png")
                # A plain stretch (nearest pixel) of the whole picture onto the whole screen.
                self.assertLess(mean_difference(shot, 0, 0, reference, step=8), 8)
                self.finish(proc, wid)

    # ---- captions -----------------------------------------------------------------------------
    def test_captions_stand_at_top_and_bottom_white_only_on_black(self):
        cases = [
            # background, captions white (on black) or in the window-text colour (black)
            ("CaptionBlack.scr", "clBlack", True),
            ("CaptionNavy.scr", "clNavy", False),
        ]
        red = self.flat(RED, 200, 100)
        bright = lambda p: min(p) >= 200
        dark = lambda p: max(p) <= 60
        for name, background, white in cases:
            with self.subTest(background=background):
                proc, wid = self.show(name, [red], "--plain-captions", "--size", "1", "--wait", "0",
                                      "--transition", "1", "--background", background,
                                      "--caption", "Summer Holiday 2024",
                                      "--local-caption", "Picture {n}: {name}")
                shot = self.settled_with(RED)
                save_shot(self.s, shot, f"saver-captions-{background}.png")
                text = bright if white else dark
                top = shot.count(0, 0, SCREEN_W, STRIP, text)
                bottom = shot.count(0, SCREEN_H - STRIP, SCREEN_W, STRIP, text)
                self.assertGreater(top, 40)
                self.assertGreater(bottom, 40)
                # The captions are centred and nothing else on the screen is text-coloured.
                xs = [x for x in range(SCREEN_W) for y in range(STRIP) if text(shot.px(x, y))]
                self.assertLess(abs(sum(xs) / len(xs) - SCREEN_W / 2), 40)
                self.assertEqual(shot.count(0, STRIP + 4, SCREEN_W, 250, text), 0)
                self.assertEqual(shot.count(0, 0, SCREEN_W, SCREEN_H, bright) > 0, white)
                self.finish(proc, wid)

    def test_local_caption_is_cleared_by_a_picture_without_one(self):
        settings = settings_text(1, caption="Show", images=[
            image(wait="01", local="1", caption="First picture"),
            image(wait="00", local="0", caption="Second picture"),
        ])
        self.show("LocalCleared.scr", [self.flat(RED, 300, 200), self.flat(BLUE, 300, 200)],
                  settings=settings)
        bottom_while_red = []
        end = time.time() + 15
        while time.time() < end:
            shot = Shot.grab(self.s)
            centre = nearest(shot.px(SCREEN_W // 2, SCREEN_H // 2), {"red": RED, "blue": BLUE,
                                                                     "black": BLACK})
            if centre == "red":
                bottom_while_red.append(shot.count_bright(0, SCREEN_H - STRIP, SCREEN_W, STRIP))
            if centre == "blue":
                break
            time.sleep(0.2)
        self.assertTrue(bottom_while_red, "the first picture was never seen")
        self.assertGreater(max(bottom_while_red), 40)
        shot = self.settled_with(BLUE)
        self.assertEqual(shot.count_bright(0, SCREEN_H - STRIP, SCREEN_W, STRIP), 0)
        self.assertGreater(shot.count_bright(0, 0, SCREEN_W, STRIP), 20)

    # ---- transitions and the order of the show ------------------------------------------------
    def test_left_to_right_transition_half_way_shows_new_left_old_right(self):
        w, h = 600, 400
        x0 = SCREEN_W // 2 - w // 2
        settings = settings_text(1, images=[image(wait="01"), image(wait="00")])
        self.show("LeftToRight.scr", [self.flat(RED, w, h), self.flat(BLUE, w, h)],
                  settings=settings)
        palette = {"red": RED, "blue": BLUE, "black": BLACK}
        mixed = []  # (fraction of blue, highest blue column, lowest red column)
        kept = False
        end = time.time() + 15
        while time.time() < end:
            row = Shot.grab(self.s, x0, SCREEN_H // 2, w, 1)
            cols = [(x, nearest(row.px(x, 0), palette)) for x in range(0, w, 2)]
            blue = [x for x, c in cols if c == "blue"]
            red = [x for x, c in cols if c == "red"]
            if blue and red:
                fraction = len(blue) / len(cols)
                mixed.append((fraction, max(blue), min(red)))
                if not kept and 0.3 <= fraction <= 0.7:
                    kept = True
                    save_shot(self.s, Shot.grab(self.s), "saver-left-to-right-half-way.png")
            elif blue and len(blue) == len(cols):
                break
        self.assertGreaterEqual(len(mixed), 2, "no partial state of the transition was seen")
        for fraction, last_blue, first_red in mixed:
            self.assertLess(last_blue, first_red, "the new picture is not on the left")
        fractions = [m[0] for m in mixed]
        self.assertEqual(fractions, sorted(fractions))
        self.assertTrue(any(0.2 <= f <= 0.8 for f in fractions), fractions)

    def test_show_advances_through_the_pictures_and_wraps(self):
        palette = {"black": BLACK, "red": RED, "green": GREEN, "blue": BLUE}
        pictures = [self.flat(c, 400, 300) for c in (RED, GREEN, BLUE)]
        self.show("Cycle.scr", pictures, "--size", "1", "--wait", "1", "--transition", "3")
        # The centre pixel changes once in each transition, so its colours in time are the
        # pictures in the order shown.
        seen = []
        end = time.time() + 20
        while time.time() < end and len(seen) < 5:
            colour = nearest(Shot.grab(self.s, SCREEN_W // 2, SCREEN_H // 2, 1, 1).px(0, 0),
                             palette)
            if colour != "black" and (not seen or seen[-1] != colour):
                seen.append(colour)
            time.sleep(0.2)
        self.assertEqual(seen[:5], ["red", "green", "blue", "red", "green"])


if __name__ == "__main__":
    unittest.main()
