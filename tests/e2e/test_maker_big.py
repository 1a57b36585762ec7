"""PicShow Maker with shows and pictures far larger than a person's usual folder, driven as a
person drives it: a screensaver of 8,000 small pictures opens (Ctrl+O), its storyboard paints
within moments while a probe times the window's answers, the last pictures show when End is
pressed and the first ones again after Home (their thumbnails let go meanwhile and made anew);
a folder of four GIFs of 10000 x 10000 pixels gets its thumbnails while the Maker's memory stays
within the decode budget, one such picture decoded at a time. The figures measured are printed."""
import os
import subprocess
import time
import unittest

from harness import PICPACK, WINE, Shot, build_tool, make_saver, save_shot, wait_until
from test_maker import PLACEHOLDER, SUFFIX, MakerSession, close

# The small pictures' colours, one after the other.
COLOURS = [(200, 30, 30), (30, 200, 30), (30, 30, 200), (200, 200, 30),
           (200, 30, 200), (30, 200, 200), (240, 140, 20), (120, 60, 200)]
SMALL_W, SMALL_H = 64, 48


def peak_rss_mb(pid):
    """The process's peak resident memory (VmHWM) in MB; 0 once it has gone."""
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1]) / 1024
    except OSError:
        pass
    return 0


def small_pictures(folder, count):
    """`count` small JPEGs of flat colours (hard links to one file per colour), named in order."""
    os.makedirs(folder, exist_ok=True)
    bases = []
    for n, (r, g, b) in enumerate(COLOURS):
        base = os.path.join(folder, f"colour{n}.jpg.base")
        subprocess.run(["convert", "-size", f"{SMALL_W}x{SMALL_H}", f"xc:rgb({r},{g},{b})", "-quality", "95",
                        "jpg:" + base], check=True)
        bases.append(base)
    names = []
    for n in range(count):
        name = os.path.join(folder, f"p{n:05d}.jpg")
        os.link(bases[n % len(bases)], name)
        names.append(name)
    for base in bases:
        os.remove(base)
    return names


def big_show(session, name, count):
    """A screensaver of `count` small pictures, made by the native picpack from a folder."""
    folder = session.drive_c("small", name)
    small_pictures(folder, count)
    return make_saver(session.drive_c("shows", name + ".scr"), [folder])


def gif_bomb(path, width=10000, height=10000):
    """A GIF of a huge logical screen with one pixel of image data: a few dozen bytes that a
    decoder turns into width x height pixels."""
    screen = width.to_bytes(2, "little") + height.to_bytes(2, "little")
    data = (b"GIF89a" + screen + b"\x80\x00\x00"   # a global colour table of 2 entries
            + b"\x20\x60\xa0" + b"\xff\xff\xff"
            + b"\x2c" + b"\x00\x00\x00\x00" + b"\x01\x00\x01\x00" + b"\x00"  # one 1 x 1 image
            + b"\x02" + b"\x02\x44\x01" + b"\x00"  # LZW: clear, index 0, end (3-bit codes)
            + b"\x3b")
    with open(path, "wb") as f:
        f.write(data)
    return path


class OpenedShow:
    """Opening a show in the Maker while a probe in Wine times the window's answers and the
    screen is watched for the first thumbnail: what the benchmark and the test measure."""

    def __init__(self, driver, saver, name, count, seconds=300):
        self.driver, self.s = driver, driver.s
        title = name + SUFFIX
        probe = build_tool("makerprobe.c", "makerprobe.exe", unicode=True)
        self.maker = driver.start_maker()
        wid = self.s.wait_window("Untitled" + SUFFIX, 30)
        driver.assertIsNotNone(wid)
        self.prober = subprocess.Popen([WINE, probe, title, str(count), str(seconds)], env=self.s.env,
                                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        driver.choose_file(wid, "ctrl+o", "Open", saver)
        self.wid = self.s.wait_window(title, seconds)
        driver.assertIsNotNone(self.wid, "the show opens")
        opened = time.time()
        _, self.corner, _ = driver.layout(self.wid)
        x, y, w, h = driver.thumb_box(self.corner, 0, 3)

        def painted():
            return close(Shot.grab(self.s, x + w // 2, y + h // 2, 1, 1).px(0, 0), COLOURS[0], tol=40)
        self.first_paint_s = time.time() - opened if wait_until(painted, seconds, interval=0.1) else -1
        out, _ = self.prober.communicate(timeout=seconds + 60)
        self.probe = dict(kv.split("=", 1) for kv in out.split())
        self.peak_mb = peak_rss_mb(self.maker.pid)


class MakerBigShowTest(MakerSession):
    def colours_from(self, shot, first_index, per_row=3, rows=2, skip=0):
        """Whether the thumbnails of the first `rows` rows (less the first `skip`) show the pictures
        from `first_index` on."""
        for i in range(skip, per_row * rows):
            x, y, w, h = self.thumb_box(self.corner, i, per_row)
            if not close(shot.px(x + w // 2, y + h // 2), COLOURS[(first_index + i) % len(COLOURS)], tol=40):
                return False
        return True

    def test_a_show_of_8000_pictures_paints_at_once_and_the_window_keeps_answering(self):
        count = 8000
        saver = big_show(self.s, "Big", count)
        opened = OpenedShow(self, saver, "Big", count)
        self.corner = opened.corner
        probe = opened.probe
        print(f"\n8000 pictures: first thumbnail {opened.first_paint_s:.2f} s after the show opened, every "
              f"thumbnail {probe['ready_s']} s; longest wait of the window {probe['max_ms']} ms "
              f"({probe['over50']} of {probe['replies']} over 50 ms); peak {opened.peak_mb:.0f} MB")
        self.assertGreater(int(probe["replies"]), 0, "the window answers")
        self.assertGreater(float(probe["ready_s"]), 0, "every thumbnail is made")
        self.assertTrue(0 <= opened.first_paint_s < 60, "the first thumbnail is drawn")
        # Generous: a window that fills the storyboard on its own thread takes minutes; waits of
        # a few seconds are the machine's load (everything Wine does goes through one server).
        self.assertLess(float(probe["max_ms"]), 10000, "the window keeps answering")
        # Thumbnails kept within their budget, and at most a few dozen finished ones waiting for
        # the window however busy it is.
        self.assertLess(opened.peak_mb, 300)
        shot = wait_until(lambda: Shot.grab(self.s), 5)
        save_shot(self.s, shot, "maker-big-first.png")
        self.assertTrue(self.colours_from(shot, 0), "the first pictures' thumbnails, in order")
        # The end of the storyboard, then its start again: the first thumbnails were let go for
        # the others (their memory is bounded) and come back when drawn.
        x, y, w, h = self.thumb_box(self.corner, 0, 3)
        self.s.click(x + w // 2, y + h // 2)
        self.s.key(opened.wid, "End")

        def end_drawn():
            shot = self.storyboard_drawn(opened.wid, COLOURS[(count - 1) % len(COLOURS)])
            moved = shot and not close(shot.px(x + w // 2, y + h // 2), COLOURS[0], tol=40)
            return shot if moved else None
        shot = wait_until(end_drawn, 30, interval=0.3)
        self.assertIsNotNone(shot, "the storyboard scrolls to its end and the thumbnails there are drawn")
        save_shot(self.s, shot, "maker-big-end.png")
        self.s.key(opened.wid, "Home")

        def start_drawn():
            shot = self.storyboard_drawn(opened.wid, COLOURS[0])
            return shot if shot and self.colours_from(shot, 0, skip=1) else None
        # The first picture stands selected (drawn over); those after it show their own colours.
        self.assertIsNotNone(wait_until(start_drawn, 30, interval=0.3),
                             "the first thumbnails are made again when they come back into view")

    def storyboard_drawn(self, wid, colour):
        """A screenshot in which the storyboard shows no placeholder and a thumbnail of `colour`."""
        top, corner, panel_left = self.layout(wid)
        shot = Shot.grab(self.s)
        seen = False
        for yy in range(corner[1] + 4, shot.height - 60, 6):
            for xx in range(corner[0] + 4, panel_left - 20, 6):
                pixel = shot.px(xx, yy)
                if close(pixel, PLACEHOLDER, tol=4):
                    return None
                seen = seen or close(pixel, colour, tol=30)
        return shot if seen else None

    def test_four_gif_bombs_get_their_thumbnails_within_the_decode_budget(self):
        folder = self.s.drive_c("bombs", "Bombs")
        os.makedirs(folder)
        for n in range(4):
            gif_bomb(os.path.join(folder, f"bomb{n}.gif"))
        maker = self.start_maker(self.s.windows_path(folder))
        title = "Bombs" + SUFFIX
        self.assertIsNotNone(self.s.wait_window(title, 30))
        peak = 0.0

        def done():
            nonlocal peak
            peak = max(peak, peak_rss_mb(maker.pid))
            status = self.status_text(title) or ""
            return status.startswith("4 pictures") and "thumbnails to make" not in status and status
        status = wait_until(done, 300, interval=0.5)
        peak = max(peak, peak_rss_mb(maker.pid))
        print(f"\nfour 10000 x 10000 GIFs: peak {peak:.0f} MB; status {status!r}")
        self.assertTrue(status, "every thumbnail is made")
        self.assertNotIn("cannot be read", status)
        self.assertLess(peak, 1024, "one such picture is decoded at a time")


if __name__ == "__main__":
    unittest.main()
