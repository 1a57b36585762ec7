"""What the running show looks like on today's desktops: captions that stay clean while a
transition plays, every monitor covered, and captions scaled to the screen's DPI."""
import subprocess
import time
import unittest

from harness import (SCREEN_H, SCREEN_W, Session, SessionTestCase, Shot, WINE, WINESERVER, close,
                     flat_jpeg, install_saver, nearest, save_shot, settings_text, settled_screen,
                     start_saver, start_x_server, stop_saver)

BLACK, WHITE, RED, BLUE = (0, 0, 0), (255, 255, 255), (255, 0, 0), (0, 0, 255)
STRIP = 16  # the caption strips at 96 DPI: 13-pixel text


def bright(p):
    return min(p) >= 200


def image(wait, caption, transition="35"):
    return dict(LOCAL="1", WAIT=wait, SIZE="0", TRANSITION=transition, CAPTION=caption)


def text_box(shot, x, y, w, h):
    """(left, top, right, bottom) of the caption-coloured pixels of an area, or None."""
    points = [(xx, yy) for yy in range(y, y + h) for xx in range(x, x + w) if bright(shot.px(xx, yy))]
    if not points:
        return None
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    return min(xs), min(ys), max(xs), max(ys)


class CaptionsDuringTransitionTest(SessionTestCase):
    # Run alone by the runner (runner.py): the caption strip is sampled while the boxes arrive,
    # which other Wine sessions sharing the processors would disturb.
    E2E_SERIAL = True

    def test_caption_strip_holds_only_the_new_caption_while_boxes_arrive(self):
        # Full-screen pictures under both strips; the new caption is much shorter than the old,
        # so any pixel of the old one left in a box the effect has not reached shows beside it.
        settings = settings_text(1, caption="Seasons", images=[
            image("01", "Fresh flower in the morning garden"), image("00", "Storm")])
        pictures = [flat_jpeg(self.pics, "red.jpg", RED, 64, 48),
                    flat_jpeg(self.pics, "blue.jpg", BLUE, 64, 48)]
        path = install_saver(self.s, "CleanCaptions.scr", pictures, settings=settings)
        proc, wid = start_saver(self.s, path)
        self.assertIsNotNone(wid)
        self.addCleanup(stop_saver, self.s, proc, wid)

        palette = {"red": RED, "blue": BLUE, "black": BLACK, "white": WHITE}
        y0 = SCREEN_H - STRIP
        inner = SCREEN_H - 12  # rows that lie within the strip whatever the font's line height
        mid = []  # screens of the second transition with old and new boxes in the bottom strip
        end = time.time() + 40
        while time.time() < end and len(mid) < 6:
            shot = Shot.grab(self.s)
            kinds = {}
            for x in range(0, SCREEN_W, 4):
                for y in range(inner, SCREEN_H, 3):
                    c = nearest(shot.px(x, y), palette)
                    kinds[c] = kinds.get(c, 0) + 1
            if kinds.get("red", 0) > 20 and kinds.get("blue", 0) > 20:
                mid.append(shot)
            elif mid and kinds.get("red", 0) == 0:
                break
        self.assertGreaterEqual(len(mid), 2, "no partial state of the second transition was seen")
        for n, shot in enumerate(mid):
            save_shot(self.s, shot, f"saver-clean-caption-mid-{n}.png")

        final = settled_screen(self.s, lambda sh: close(sh.px(SCREEN_W // 2, SCREEN_H // 2), BLUE, 40)
                               and close(sh.px(4, SCREEN_H - 4), BLUE, 40))
        save_shot(self.s, final, "saver-clean-caption-end.png")
        storm = text_box(final, 0, y0, SCREEN_W, STRIP)
        self.assertIsNotNone(storm, "no caption at the end")
        left, _, right, _ = storm
        self.assertLess(right - left, 80, "the end shows more than the short caption")
        self.assertLess(abs((left + right) / 2 - SCREEN_W / 2), 20)
        top_caption = text_box(final, 0, 0, SCREEN_W, STRIP)

        for shot in mid:
            # The bottom strip: caption-coloured pixels only within the new caption's glyphs,
            # and under and around them the old and the new picture's boxes.
            outside = [x for y in range(y0, SCREEN_H) for x in range(SCREEN_W)
                       if bright(shot.px(x, y)) and not left - 1 <= x <= right + 1]
            self.assertEqual(outside, [], "pixels of the old caption stay in the strip")
            strip = [nearest(shot.px(x, y), palette) for y in range(inner, SCREEN_H)
                     for x in range(0, SCREEN_W, 2) if not left - 1 <= x <= right + 1]
            self.assertGreater(strip.count("red"), 20)
            self.assertGreater(strip.count("blue"), 20)
            self.assertEqual(strip.count("black"), 0)
            # The unchanged top caption is whole at every moment.
            self.assertEqual(text_box(shot, 0, 0, SCREEN_W, STRIP), top_caption)


def restart_wine(session):
    """Stops the session's Wine server (and the programs of its prefix), so that the next
    program starts a new one that reads the changed settings."""
    subprocess.run([WINESERVER, "-k"], env=session.env, timeout=60)
    subprocess.run([WINESERVER, "-w"], env=session.env, timeout=60)


class TwoMonitorSession(Session):
    """Two monitors side by side: (0, 0)-(1024, 768), the primary, and (1024, 0)-(1824, 600).
    Xvfb's own heads all start at (0, 0) and Wine reads monitors through XRandR first, so the
    monitors come from an Xephyr with two screens and Xinerama inside a large Xvfb, and Wine is
    told to use Xinerama. Other sizes may be given (side by side, within 2048 x 1024)."""

    def __init__(self, screens=((1024, 768), (800, 600))):
        super().__init__(max(2048, sum(w for w, _ in screens)), max(1024, max(h for _, h in screens)))
        self.screens = screens

    def start(self):
        super().start()
        try:
            return self._two_monitors()
        except BaseException:
            self.stop()
            raise

    def _two_monitors(self):
        self.reg_add(r"HKCU\Software\Wine\X11 Driver", "UseXRandR", "REG_SZ", "N")
        restart_wine(self)
        screens = [arg for w, h in self.screens for arg in ("-screen", f"{w}x{h}")]
        xephyr, n = start_x_server(lambda n: [
            "Xephyr", f":{n}", *screens, "+xinerama", "-nolisten", "tcp"], env=self.env)
        self.procs.append(xephyr)
        self.display = f":{n}"
        self.env["DISPLAY"] = self.display
        self.width = sum(w for w, _ in self.screens)
        self.height = max(h for _, h in self.screens)
        subprocess.run([WINE, "cmd", "/c", "exit"], env=self.env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=120)
        return self


NAVY = (0, 0, 128)
PRIMARY_BACKGROUND = (100, 400)
SECOND = (1400, 300)  # on the second monitor


class EveryMonitorTest(SessionTestCase):
    @classmethod
    def new_session(cls):
        return TwoMonitorSession()

    def start(self, name):
        red = flat_jpeg(self.s.tmp, "red.jpg", RED, 333, 201)
        # picpack's --monitors primary writes no MONITORS key: the show as it always was.
        path = install_saver(self.s, name, [red], "--size", "1", "--wait", "0", "--transition",
                             "1", "--background", "clNavy", "--monitors", "primary")
        proc, wid = start_saver(self.s, path)
        self.assertIsNotNone(wid)
        self.addCleanup(stop_saver, self.s, proc, wid)
        shot = settled_screen(self.s, lambda sh: close(sh.px(512, 384), RED, 40)
                              and close(sh.px(*SECOND), NAVY, 40), timeout=30)
        return proc, shot

    def test_second_monitor_is_covered_and_the_picture_stays_on_the_primary(self):
        proc, shot = self.start("Covered.scr")
        save_shot(self.s, shot, "saver-two-monitors.png")
        # 333 x 201 centred on the primary monitor's 1024 x 768, as on one monitor.
        self.assertEqual(shot.bbox(RED), (346, 284, 333, 201))
        self.assertTrue(close(shot.mean(0, STRIP, 340, 700, step=4), NAVY, 8))
        self.assertTrue(close(shot.mean(1024, 0, 800, 600, step=4), NAVY, 8))

    def test_click_on_the_second_monitor_ends_the_saver(self):
        self.s.mousemove(*SECOND)
        proc, _ = self.start("ClickSecond.scr")
        self.s.click(SECOND[0] + 5, SECOND[1] + 5)
        self.assertEqual(self.s.wait_exit(proc), 0)

    def test_movements_on_both_monitors_spend_one_allowance(self):
        # Three movements on the primary monitor, then movements on the second one until the
        # saver ends. The window there has no allowance of its own: the one allowance of six
        # (Wine's own movement when the window appears may spend one of it) runs out at the
        # third to fifth movement there, where an allowance of its own would last seven.
        self.s.mousemove(*PRIMARY_BACKGROUND)
        proc, _ = self.start("MovesBoth.scr")
        for n in range(1, 4):
            self.s.mousemove(PRIMARY_BACKGROUND[0] + 7 * n, PRIMARY_BACKGROUND[1] + 5 * n)
        self.assertIsNone(self.s.wait_exit(proc, 2.0))
        closed_at = None
        for n in range(1, 8):
            self.s.mousemove(SECOND[0] + 7 * n, SECOND[1] + 5 * n)
            if self.s.wait_exit(proc, 3.0) is not None:
                closed_at = n
                break
        self.assertIsNotNone(closed_at, "movements on the second monitor never ended the saver")
        self.assertLessEqual(closed_at, 5)
        self.assertEqual(proc.returncode, 0)

class HighDpiSession(Session):
    """A screen of 192 DPI (LogPixels), which Wine reads when its server starts."""

    def start(self):
        super().start()
        try:
            self.reg_add(r"HKCU\Control Panel\Desktop", "LogPixels", "REG_DWORD", 192)
            restart_wine(self)
            subprocess.run([WINE, "cmd", "/c", "exit"], env=self.env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=120)
        except BaseException:
            self.stop()
            raise
        return self


class HighDpiTest(SessionTestCase):
    @classmethod
    def new_session(cls):
        return HighDpiSession()

    def test_caption_strips_double_at_192_dpi_and_stay_centred(self):
        red = flat_jpeg(self.s.tmp, "red.jpg", RED, 300, 200)
        path = install_saver(self.s, "HighDpi.scr", [red], "--plain-captions", "--size", "1", "--wait", "0",
                             "--transition", "1", "--caption", "Summer Holiday 2024",
                             "--local-caption", "Picture {n}")
        self.s.mousemove(100, 400)
        proc, wid = start_saver(self.s, path)
        self.assertIsNotNone(wid)
        self.addCleanup(stop_saver, self.s, proc, wid)
        shot = settled_screen(self.s, lambda sh: close(sh.px(SCREEN_W // 2, SCREEN_H // 2), RED, 40))
        save_shot(self.s, shot, "saver-captions-192dpi.png")
        # The picture keeps its pixel size: 300 x 200 centred.
        self.assertEqual(shot.bbox(RED), (362, 284, 300, 200))
        # 26-pixel text, twice the 13 pixels of 96 DPI, centred in strips of twice the height.
        for y in (0, SCREEN_H - 2 * STRIP):
            box = text_box(shot, 0, y, SCREEN_W, 2 * STRIP)
            self.assertIsNotNone(box)
            left, top, right, bottom = box
            self.assertGreaterEqual(bottom - top + 1, 18, box)
            self.assertLess(abs((left + right) / 2 - SCREEN_W / 2), 20, box)
        self.assertEqual(shot.count(0, 2 * STRIP, SCREEN_W, SCREEN_H - 4 * STRIP, bright), 0)
        # Mouse input over the strips takes no effect: clicks and movements just below the
        # height of a 96-DPI strip are still over the caption.
        for x, y in [(200, STRIP + 8), (800, SCREEN_H - STRIP - 8)]:
            self.s.click(x, y, 1)
        for n in range(8):
            self.s.mousemove(300 + 11 * n, STRIP + 8 + n % 2)
        self.assertIsNone(self.s.wait_exit(proc, 1.5))
        # A click below the strip, over the background, ends it.
        self.s.click(100, 400)
        self.assertIsNotNone(self.s.wait_exit(proc))

if __name__ == "__main__":
    unittest.main()
