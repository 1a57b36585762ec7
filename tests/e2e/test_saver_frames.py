"""Transitions frame by frame on a 4K screen: whenever the screen is looked at mid-transition it
shows exactly the boxes due by then, the first of the effect's order, each box whole, and
nothing else of the new picture."""
import time
import unittest

from harness import (Session, SessionTestCase, Shot, flat_jpeg, install_saver, save_shot,
                     settings_text, start_saver, stop_saver)

# Run alone by the runner (runner.py): the screen is sampled mid-transition for partial states at
# 4K, which other Wine sessions sharing the processors would disturb.
E2E_SERIAL = True

W, H = 3840, 2160
BOX = 5  # full-screen pictures play with box width 5
C, R = W // BOX, H // BOX  # the boxes that lie on the screen (the area's last column and row
                           # are one pixel past the picture)
RED, BLUE = (255, 0, 0), (0, 0, 255)


def left_to_right():
    """Effect 1: column by column from the left, each column downward."""
    return [(c, r) for c in range(1, C + 1) for r in range(1, R + 1)]


def checkerboard():
    """Effect 36: the boxes whose c + r is even row by row, then the others; every frame is
    boxes apart from each other."""
    first = [(c, r) for r in range(1, R + 1) for c in range(1 if r % 2 else 2, C + 1, 2)]
    second = [(c, r) for r in range(1, R + 1) for c in range(2 if r % 2 else 1, C + 1, 2)]
    return first + second


def colour_at(data, x, y):
    i = 3 * (y * W + x)
    red, blue = data[i] > 127, data[i + 2] > 127
    return "red" if red and not blue else "blue" if blue and not red else \
        "black" if not red and not blue else "other"


def row_colours(shot, y):
    """The colour of each box on pixel row y (by its leftmost and rightmost pixels; "torn" when
    they differ), by column."""
    data, colours = shot.data, {}
    for c in range(1, C + 1):
        x0 = (c - 1) * BOX
        a, b = colour_at(data, x0, y), colour_at(data, x0 + BOX - 1, y)
        colours[c] = a if a == b else "torn"
    return colours


def check_rows(shot, order):
    """"" when every pixel row shows, in the colour of the new picture, exactly the first boxes
    of the order on that row; else what is wrong. The X server takes a frame's update in bands
    of rows, and a screenshot may fall between two bands, so each row is judged by itself."""
    by_row = {}
    for c, r in order:
        by_row.setdefault(r, []).append(c)
    rows = [(y, row_colours(shot, y)) for y in range(0, R * BOX, 2)]
    kinds = {v for _, colours in rows for v in colours.values()}
    if "torn" in kinds or "other" in kinds:
        return f"boxes cut across a row or in another colour: {kinds}"
    if len(kinds) != 2:
        return f"not mid-transition: {kinds}"
    for new in kinds:
        def prefix(y, colours):
            columns = by_row[y // BOX + 1]
            n = sum(1 for v in colours.values() if v == new)
            return all(colours[c] == new for c in columns[:n])
        wrong = [y for y, colours in rows if not prefix(y, colours)]
        if not wrong:
            return ""
    return f"rows {wrong[:5]} show boxes out of order"


class FourKSession(Session):
    def __init__(self):
        super().__init__(W, H)


class FramesOn4KTest(SessionTestCase):
    @classmethod
    def new_session(cls):
        return FourKSession()

    def test_mid_transition_shows_exactly_the_boxes_due(self):
        cases = [("1", left_to_right()), ("36", checkerboard())]
        red = flat_jpeg(self.pics, "red.jpg", RED, 64, 48)
        blue = flat_jpeg(self.pics, "blue.jpg", BLUE, 64, 48)
        for effect, order in cases:
            with self.subTest(effect=effect):
                images = [dict(LOCAL="0", WAIT=wait, SIZE="0", TRANSITION=effect, CAPTION="")
                          for wait in ("01", "01", "01", "00")]
                path = install_saver(self.s, f"Frames{effect}.scr", [red, blue, red, blue],
                                     settings=settings_text(4, images=images))
                proc, wid = start_saver(self.s, path)
                self.assertIsNotNone(wid)
                mid = []
                end = time.time() + 15
                while time.time() < end and len(mid) < 4:
                    shot = Shot.grab(self.s)
                    colours = set(row_colours(shot, H // 2).values()) | \
                        set(row_colours(shot, 7).values())
                    if len(colours) > 1:
                        mid.append(shot)
                self.assertEqual(stop_saver(self.s, proc, wid), 0)
                self.assertGreaterEqual(len(mid), 2, "no partial state of a transition was seen")
                for n, shot in enumerate(mid):
                    save_shot(self.s, shot, f"saver-frames-4k-effect{effect}-mid-{n}.png")
                    self.assertEqual(check_rows(shot, order), "", f"shot {n}")


if __name__ == "__main__":
    unittest.main()
