"""PicShow Maker under Wine, driven as a person drives it: a folder of photos named on the command
line fills the storyboard with thumbnails; a caption and an effect are set with clicks and keys,
the effect preview plays; Ctrl+S through the system's save dialog writes a screensaver whose
package picpack reads back with those settings; a picture that cannot be read shows its badge and
is left out of the save after one confirmation; dragging a thumbnail and Ctrl+Down reorder; a screensaver opens again (Ctrl+O) with its
pictures and settings and becomes a Setup file (Ctrl+Shift+S); a save cancelled midway writes
nothing; Try it (F5) plays the show full screen from a temporary file that goes afterwards.
Unsaved work: the title's "*", the question on closing and on New (Cancel keeps everything, Save
saves and goes on), Undo and Redo, the recent shows; a text box keeps its own keys (Ctrl+A,
Home, Delete); the panel is drawn whole after maximize, restore and shrink, and scrolls; motion
and random order chosen by keys move the preview's picture and are saved."""
import glob
import os
import shutil
import subprocess
import time
import unittest

from test_code_pages import link_hangul_font
from test_saver_screens import HighDpiSession
from test_setup import SetupDriver
from harness import (DIST, PICPACK, SAVER_TITLE, SCREEN_H, SCREEN_W, Session, SessionTestCase, Shot, build_tool,
                     close, flat_jpeg, make_saver, photo_jpeg, save_shot, settled_screen, wait_until)

SUFFIX = " \u2014 PicShow Maker"
PLACEHOLDER = (0x60, 0x60, 0x60)  # the grey shown until a thumbnail is made
BADGE = (0x70, 0x20, 0x20)        # the dark red around the warning sign
THUMB_W, THUMB_H = 160, 120
PREVIEW_W, PREVIEW_H = 240, 135
PANEL_W = 300
# Where the first thumbnail stands in the storyboard, from the list view's top-left corner.
FIRST_THUMB = (9, 5)
EDGE = (174, 174, 174)  # the storyboard's sunken edge


def inspect(path):
    r = subprocess.run([PICPACK, "inspect", path], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                       text=True, timeout=60)
    return r.returncode, r.stdout


def settings_lines(report):
    """The settings text's lines as inspect shows them ("  | KEY=value")."""
    return [line.split("| ", 1)[1] for line in report.splitlines() if "| " in line]


def section(lines, name):
    start = lines.index(f"[{name}]") + 1
    end = next((i for i in range(start, len(lines)) if lines[i].startswith("[")), len(lines))
    return lines[start:end]


def extracted(path, folder):
    """The files picpack extract takes out of a screensaver, by their path in `folder`, as bytes."""
    subprocess.run([PICPACK, "extract", path, folder], check=True, stdout=subprocess.DEVNULL, timeout=60)
    found = {}
    for root, _, names in os.walk(folder):
        for name in names:
            with open(os.path.join(root, name), "rb") as f:
                found[os.path.relpath(os.path.join(root, name), folder)] = f.read()
    return found


class MakerSession(SetupDriver, SessionTestCase):
    """The Maker's programs copied into the session, and how a person works its window (and the
    Setup files it writes)."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.tools = cls.s.drive_c("maker")
        os.makedirs(cls.tools)
        for name in ("PicShowMaker.exe", "PicShow.scr", "Setup.exe"):
            shutil.copy(os.path.join(DIST, name), cls.tools)
        cls.out = cls.s.drive_c("out")
        os.makedirs(cls.out)
        cls.wintext = build_tool("wintext.c", "wintext.exe", unicode=True)
        cls.windows = cls.s.drive_c("windows")
        # The window's font (Wine's Tahoma) draws Hangul from a linked font, as Windows does.
        link_hangul_font(cls.s, "Tahoma")

    def start_maker(self, *inputs):
        proc = self.s.start_program(os.path.join(self.tools, "PicShowMaker.exe"), *inputs)
        self.addCleanup(self.stop_maker, proc)
        return proc

    def stop_maker(self, proc):
        if proc.poll() is None:
            proc.kill()
            proc.wait()

    def choose_file(self, wid, keys, title, path):
        """Opens a file dialog by its shortcut and gives it the path, as a person types it."""
        self.s.key(wid, keys)
        dialog = self.s.wait_window(title, 20)
        self.assertIsNotNone(dialog, f"{keys} opens the system's dialog titled {title!r}")
        self.type_file_name(dialog, path)

    def written_settings(self, path):
        """Waits for the file and gives its settings lines as picpack inspect reads them, after
        checking that inspect finds no problem."""
        self.assertTrue(wait_until(lambda: os.path.isfile(path), 60), os.listdir(self.out))
        code, report = inspect(path)
        self.assertEqual(code, 0, report)
        return settings_lines(report)

    def type_file_name(self, dialog, path):
        """Replaces the name the save dialog offers with the path, and accepts it."""
        self.s.key(dialog, "Home", "shift+End")
        self.s.xdotool("type", "--delay", "20", self.s.windows_path(path))
        self.s.key(dialog, "Return")

    def controls(self, title):
        """The window's controls as (class, text, (left, top, right, bottom) on the screen,
        visible), the first one the window's own client area."""
        r = self.s.wine(self.wintext, title, "--rects")
        found = []
        for line in r.stdout.splitlines():
            parts = line.split("\t")
            if len(parts) >= 4:
                rect = tuple(int(v) for v in parts[-2].split(","))
                found.append((parts[0], "\t".join(parts[1:-2]), rect, parts[-1] == "1"))
        return found

    def status_text(self, title):
        return next((text for cls, text, _, _ in self.controls(title) if cls == "msctls_statusbar32"), None)

    def control(self, title, cls, text):
        """The rectangle of the first control of this class whose text starts with `text`."""
        return next((rect for c, t, rect, _ in self.controls(title) if c == cls and t.startswith(text)), None)

    def layout(self, wid):
        """Screen positions of the client area's top (under the menu bar), of the storyboard's
        inside top-left corner and of the panel's left edge (the panel stands at the right)."""
        x, y, w, h = self.s.window_geometry(wid)

        def client_top():
            # The storyboard's sunken edge is the first grey row under the (white) menu bar.
            shot = Shot.grab(self.s, x + 100, y, 1, 80)
            return next((y + yy for yy in range(80) if close(shot.px(0, yy), EDGE, tol=12)), None)
        top = wait_until(client_top, 10)
        self.assertIsNotNone(top, "the window is drawn")
        return top, (x + 1, top + 1), x + w - PANEL_W

    def thumb_box(self, corner, index, per_row):
        spacing_x, spacing_y = THUMB_W + 16, THUMB_H + 36
        col, row = index % per_row, index // per_row
        return (corner[0] + FIRST_THUMB[0] + col * spacing_x,
                corner[1] + FIRST_THUMB[1] + row * spacing_y, THUMB_W, THUMB_H)

    def wait_thumbnails(self, corner, count, per_row=3, timeout=30):
        """Waits until none of the first `count` thumbnails is the grey placeholder."""
        def ready():
            shot = Shot.grab(self.s)
            for i in range(count):
                x, y, w, h = self.thumb_box(corner, i, per_row)
                if close(shot.mean(x + 20, y + 20, w - 40, h - 40), PLACEHOLDER, tol=6):
                    return None
            return shot
        return wait_until(ready, timeout, interval=0.3)

    def panel(self, title):
        return next(rect for c, _, rect, _ in self.controls(title) if c == "PicShowMakerPanel")

    def start_with_big_photos(self, name, count):
        """Starts the Maker with a folder of `count` photos of 12 MP (copies of one), which take a
        while to save; gives its window."""
        folder = self.s.drive_c("photos", name)
        os.makedirs(folder)
        first = photo_jpeg(folder, "p000.jpg", 4000, 3000, seed=5)
        for n in range(1, count):
            shutil.copy(first, os.path.join(folder, f"p{n:03d}.jpg"))
        self.start_maker(self.s.windows_path(folder))
        wid = self.s.wait_window(name + SUFFIX, 30)
        self.assertIsNotNone(wid)
        return wid

    def open_and_select_first(self, saver, name, count):
        """Starts an empty Maker, opens the screensaver (Ctrl+O), waits for its `count` thumbnails
        and clicks the first; gives the window and its title."""
        self.start_maker()
        wid = self.s.wait_window("Untitled" + SUFFIX, 30)
        self.assertIsNotNone(wid)
        self.choose_file(wid, "ctrl+o", "Open", saver)
        title = name + SUFFIX
        wid = self.s.wait_window(title, 30)
        self.assertIsNotNone(wid)
        _, corner, _ = self.layout(wid)
        self.assertIsNotNone(self.wait_thumbnails(corner, count))
        x, y, w, h = self.thumb_box(corner, 0, 3)
        self.s.click(x + w // 2, y + h // 2)
        return wid, title

    def assert_storyboard(self, wid, colours, shot_name):
        """Waits for the thumbnails of pictures of these flat colours, checks their order, and keeps a
        screenshot of them."""
        _, corner, _ = self.layout(wid)
        shot = self.wait_thumbnails(corner, len(colours))
        self.assertIsNotNone(shot, "every picture gets its thumbnail")
        save_shot(self.s, shot, shot_name)
        for index, colour in enumerate(colours):
            x, y, w, h = self.thumb_box(corner, index, 3)
            self.assertTrue(close(shot.px(x + w // 2, y + h // 2), colour, tol=40))


class MakerTest(MakerSession):
    def test_a_folder_becomes_a_storyboard_and_a_screensaver_with_the_settings_made(self):
        folder = self.s.drive_c("photos", "Holiday")
        os.makedirs(folder)
        # Natural order: "IMG 2" before "IMG 10".
        photo_jpeg(folder, "IMG 10.jpg", 1600, 1200, seed=3)
        photo_jpeg(folder, "IMG 2.jpg", 1200, 1600, seed=2)
        flat_jpeg(folder, "IMG 1.jpg", (0, 160, 0), 800, 600)
        self.start_maker(self.s.windows_path(folder))
        wid = self.s.wait_window("Holiday" + SUFFIX, 30)
        self.assertIsNotNone(wid, "the window is titled after the folder")
        top, corner, panel = self.layout(wid)
        shot = self.wait_thumbnails(corner, 3)
        self.assertIsNotNone(shot, "every thumbnail replaces its placeholder")
        save_shot(self.s, shot, "maker-storyboard.png")
        # The first thumbnail is the green picture, in natural order before "IMG 2" and "IMG 10".
        x, y, w, h = self.thumb_box(corner, 0, 3)
        self.assertTrue(close(shot.px(x + w // 2, y + h // 2), (0, 160, 0), tol=40),
                        shot.px(x + w // 2, y + h // 2))
        # "IMG 2" stands upright: a portrait thumbnail has black bars left and right.
        x, y, w, h = self.thumb_box(corner, 1, 3)
        self.assertTrue(close(shot.px(x + 3, y + h // 2), (0, 0, 0), tol=8))
        self.assertFalse(close(shot.mean(x + w // 2 - 10, y + 20, 20, h - 40), (0, 0, 0), tol=20))

        # Select the second picture, then Tab to its caption and on to its effect.
        self.s.click(x + w // 2, y + h // 2)
        time.sleep(0.5)
        self.s.key(wid, "Tab")
        self.s.xdotool("type", "--delay", "30", "Beach day")
        self.s.key(wid, "Tab", "Tab", "Tab")  # display time, placement, effect
        # The preview sits under the picture panel's heading and five rows, inside its border.
        px, py = panel + 8 + 1, top + 6 + 20 + 5 * 28 + 1
        before = Shot.grab(self.s, px, py, PREVIEW_W, PREVIEW_H)
        self.s.key(wid, "5")  # "5 — Horizontal Wipe In"
        time.sleep(0.45)
        mid = Shot.grab(self.s, px, py, PREVIEW_W, PREVIEW_H)
        save_shot(self.s, Shot.grab(self.s), "maker-preview-mid.png")
        time.sleep(1.6)
        end = Shot.grab(self.s, px, py, PREVIEW_W, PREVIEW_H)
        save_shot(self.s, Shot.grab(self.s), "maker-preview-end.png")
        self.assertNotEqual(mid.data, end.data, "the preview is mid-transition 0.45 s in")
        self.assertNotEqual(mid.data, before.data)
        # Horizontal wipe in: the new picture comes from the left and right edges towards the
        # middle, so midway the edges show it and the middle does not yet.
        self.assertEqual(mid.px(5, PREVIEW_H // 2), end.px(5, PREVIEW_H // 2))
        self.assertNotEqual(mid.mean(PREVIEW_W // 2 - 5, 20, 10, PREVIEW_H - 40),
                            end.mean(PREVIEW_W // 2 - 5, 20, 10, PREVIEW_H - 40))

        # Ctrl+S: the system's save dialog, titled "Save screensaver".
        target = os.path.join(self.out, "Seaside.scr")
        self.choose_file(wid, "ctrl+s", "Save screensaver", target)
        lines = self.written_settings(target)
        self.assertIsNotNone(self.s.wait_window("Seaside" + SUFFIX, 20),
                             "the window is titled after the saved show")
        self.assertEqual([n for n in os.listdir(self.out) if n != "Seaside.scr"], [],
                         "no temporary file is left beside the screensaver")
        first, second, third = (section(lines, f"Image{n}") for n in range(3))
        self.assertIn("NAME=IMG 1", first)
        self.assertIn("NAME=IMG 2", second)
        self.assertIn("NAME=IMG 10", third)
        self.assertIn("LOCAL=1", second)
        self.assertIn("CAPTION=Beach day", second)
        self.assertIn("TRANSITION=05", second)
        self.assertIn("LOCAL=0", first)
        self.assertIn("TRANSITION=00", first)

    def test_a_photo_with_megabytes_of_metadata_before_its_frame_is_saved_with_the_others(self):
        folder = self.s.drive_c("photos", "Heavy")
        os.makedirs(folder)
        flat_jpeg(folder, "1.jpg", (0, 0, 200), 640, 480)
        plain = flat_jpeg(folder, "2.jpg", (200, 0, 0), 640, 480)
        with open(plain, "rb") as f:
            jpeg = f.read()
        # 4 MB of APP1 segments (as an editor's XMP) between its start and its frame header.
        segment = b"\xff\xe1" + (65535).to_bytes(2, "big") + b"x" * 65533
        with open(plain, "wb") as f:
            f.write(jpeg[:2] + segment * 64 + jpeg[2:])
        flat_jpeg(folder, "3.jpg", (0, 200, 0), 640, 480)
        self.start_maker(self.s.windows_path(folder))
        title = "Heavy" + SUFFIX
        wid = self.s.wait_window(title, 30)
        self.assertIsNotNone(wid)
        self.assert_storyboard(wid, ((0, 0, 200), (200, 0, 0), (0, 200, 0)), "maker-heavy-metadata.png")
        self.assertTrue(wait_until(lambda: (self.status_text(title) or "").startswith("3 pictures"), 20),
                        self.status_text(title))
        self.assertNotIn("cannot be read", self.status_text(title))
        target = os.path.join(self.out, "Heavy.scr")
        self.choose_file(wid, "ctrl+s", "Save screensaver", target)
        lines = self.written_settings(target)
        self.assertIn("COUNT=2", section(lines, "HEADER"), "all three pictures are in the file")
        self.assertIn("NAME=2", section(lines, "Image1"))
        self.assertFalse(self.s.find_windows("PicShow Maker"), "no question about a picture left out")

    def test_a_picture_with_a_badge_is_left_out_after_asking_and_drags_and_keys_reorder(self):
        folder = self.s.drive_c("photos", "Mixed")
        os.makedirs(folder)
        flat_jpeg(folder, "a.jpg", (0, 0, 200), 640, 480)
        with open(os.path.join(folder, "b.jpg"), "wb") as f:
            f.write(b"\xff\xd8\xff\xe0 this is not a picture")
        flat_jpeg(folder, "c.jpg", (200, 200, 0), 640, 480)
        self.start_maker(self.s.windows_path(folder))
        wid = self.s.wait_window("Mixed" + SUFFIX, 30)
        self.assertIsNotNone(wid)
        _, corner, _ = self.layout(wid)
        shot = self.wait_thumbnails(corner, 3)
        self.assertIsNotNone(shot)
        save_shot(self.s, shot, "maker-badge.png")
        x, y, w, h = self.thumb_box(corner, 1, 3)
        self.assertTrue(close(shot.px(x + 6, y + 6), BADGE, tol=10), shot.px(x + 6, y + 6))
        # The warning sign's yellow stands in the middle of the badge.
        self.assertTrue(close(shot.px(x + w // 2 - 15, y + 85), (0xFF, 0xD0, 0x00), tol=20))

        # Drag "c" onto the left half of "a": it moves before it.
        cx, cy, w, h = self.thumb_box(corner, 2, 3)
        ax, ay, _, _ = self.thumb_box(corner, 0, 3)
        self.s.click(cx + w // 2, cy + h // 2)
        time.sleep(0.5)
        self.s.xdotool("mousedown", "1")
        for step in range(1, 11):
            self.s.mousemove(cx + w // 2 + (ax + 30 - cx - w // 2) * step // 10, cy + h // 2)
            time.sleep(0.05)
        self.s.xdotool("mouseup", "1")
        # The blue picture, not selected (a selected one is drawn tinted), now stands second.
        bx, by, _, _ = self.thumb_box(corner, 1, 3)
        moved = wait_until(lambda: (lambda g: g if close(g.px(bx + w // 2, by + h // 2), (0, 0, 200), 40)
                                    else None)(Shot.grab(self.s)), 10)
        self.assertIsNotNone(moved, "the yellow picture moves before the blue one")
        save_shot(self.s, moved, "maker-dragged.png")
        # Ctrl+Down moves it one place down again, after the blue picture.
        self.s.key(wid, "ctrl+Down")
        self.assertTrue(wait_until(lambda: close(Shot.grab(self.s).px(ax + w // 2, ay + h // 2),
                                                 (0, 0, 200), 40), 10))

        target = os.path.join(self.out, "Mixed.scr")
        self.choose_file(wid, "ctrl+s", "Save screensaver", target)
        # One confirmation names the picture left out; nothing is written before it.
        box = self.s.wait_window("PicShow Maker", 20)
        self.assertIsNotNone(box, "the Maker asks before leaving a picture out")
        self.assertFalse(os.path.exists(target))
        self.s.key(box, "Return")
        lines = self.written_settings(target)
        self.assertIn("COUNT=1", section(lines, "HEADER"))
        self.assertIn("NAME=a", section(lines, "Image0"))
        self.assertIn("NAME=c", section(lines, "Image1"))

    def test_a_screensaver_opens_again_and_becomes_a_setup_file(self):
        folder = self.s.drive_c("photos", "Club")
        os.makedirs(folder)
        pictures = [flat_jpeg(folder, f"{n}.jpg", colour, 640, 480)
                    for n, colour in (("x", (200, 0, 0)), ("y", (0, 0, 200)))]
        saver = make_saver(self.s.drive_c("made", "Club night.scr"), pictures,
                           "--local-caption", "Night {name}", "--transition", "7")
        self.start_maker()
        wid = self.s.wait_window("Untitled" + SUFFIX, 30)
        self.assertIsNotNone(wid, "a new show is untitled")
        # Saving an empty show is refused in an error box titled with the product's name.
        self.s.key(wid, "ctrl+s")
        box = self.s.wait_window("PicShow Maker", 20)
        self.assertIsNotNone(box, "the error box is titled \"PicShow Maker\"")
        self.assertIn("no pictures", self.s.wine(self.wintext, "PicShow Maker").stdout)
        save_shot(self.s, Shot.grab(self.s), "maker-error-box.png")
        self.s.key(box, "Return")
        self.assertTrue(wait_until(lambda: not self.s.find_windows("PicShow Maker"), 10))
        self.choose_file(wid, "ctrl+o", "Open", saver)
        wid = self.s.wait_window("Club night" + SUFFIX, 30)
        self.assertIsNotNone(wid, "the window is titled after the opened screensaver")
        self.assert_storyboard(wid, ((200, 0, 0), (0, 0, 200)), "maker-reopened.png")

        # The Setup logo takes a JPEG: it is made into the bitmap Setup shows as it is chosen.
        logo = flat_jpeg(self.s.drive_c("photos"), "club logo.jpg", (0, 160, 0), 700, 400)
        button = self.control(title := "Club night" + SUFFIX, "Button", "From the first picture")
        self.assertIsNotNone(button)
        panel = self.panel(title)
        for _ in range(20):  # the panel scrolls it into sight, as a person does with the wheel
            if button[3] <= panel[3]:
                break
            self.s.mousemove((panel[0] + panel[2]) // 2, (panel[1] + panel[3]) // 2)
            self.s.xdotool("click", "5")
            time.sleep(0.2)
            button = self.control(title, "Button", "From the first picture")
        self.s.click((button[0] + button[2]) // 2, (button[1] + button[3]) // 2)
        time.sleep(0.5)
        self.s.key_focused("c")  # &Choose...
        dialog = self.s.wait_window("Setup logo", 20)
        self.assertIsNotNone(dialog, "the logo is chosen in the system's dialog")
        self.type_file_name(dialog, logo)
        self.assertTrue(wait_until(lambda: self.control(title, "Button", "club logo.jpg"), 10),
                        "the button names the logo")

        target = os.path.join(self.out, "Club Setup.exe")
        self.choose_file(wid, "ctrl+shift+s", "Save Setup file", target)
        lines = self.written_settings(target)
        code, report = inspect(target)
        self.assertIn("Logo: ", report)
        self.assertIn("700 x 400 pixels", report.split("Logo: ", 1)[1].splitlines()[0])
        # The captions and effects of the opened screensaver come through to the Setup file's.
        self.assertIn("CAPTION=Night x", section(lines, "Image0"))
        self.assertIn("CAPTION=Night y", section(lines, "Image1"))
        self.assertIn("TRANSITION=07", section(lines, "Image1"))

        # The Setup file installs the show: its boxes are titled after its file name; nothing
        # of the save is left beside it.
        self.assertEqual([n for n in os.listdir(self.out) if n.startswith("Club Setup.exe.")], [])
        proc, dialog = self.run_to_dialog(target)
        self.s.key(dialog, "Return")
        box = self.message_box("Club setup")
        self.assertIsNotNone(box, "the install ends with its box")
        save_shot(self.s, Shot.grab(self.s), "maker-setup-installed.png")
        self.assertEqual(self.box_text("Club setup"), "Install complete")
        self.dismiss(box, "Club setup")
        self.assertEqual(self.s.wait_exit(proc, 30), 0)
        # Installed under the show's name, not the Setup file's.
        self.assertIsNotNone(self.installed("Club night.scr"), os.listdir(self.windows))
        code, report = inspect(os.path.join(self.windows, "Club night.scr"))
        self.assertEqual(code, 0, report)
        installed = settings_lines(report)
        self.assertIn("CAPTION=Night x", section(installed, "Image0"))
        self.assertIn("CAPTION=Night y", section(installed, "Image1"))
        self.assertEqual(self.windows_dir_temp_files(), [])

    def test_saving_over_the_opened_screensaver_replaces_it_whole(self):
        folder = self.s.drive_c("photos", "Trip")
        os.makedirs(folder)
        pictures = [flat_jpeg(folder, f"{n}.jpg", colour, 640, 480)
                    for n, colour in (("x", (200, 0, 0)), ("y", (0, 0, 200)))]
        shows = self.s.drive_c("shows")
        saver = make_saver(os.path.join(shows, "Trip.scr"), pictures, "--local-caption", "Trip {name}")
        before = extracted(saver, os.path.join(self.s.tmp, "trip-before"))
        wid, title = self.open_and_select_first(saver, "Trip", 2)
        # The first picture's caption, typed anew.
        time.sleep(0.5)
        self.s.key(wid, "Tab", "End", "shift+Home")
        self.s.xdotool("type", "--delay", "30", "Harbour at dawn")
        time.sleep(0.3)

        # Save as (F12) onto the same file: the dialog asks before replacing it, and is answered Yes.
        self.choose_file(wid, "F12", "Save screensaver", saver)
        question = wait_until(lambda: (lambda found: found[-1] if len(found) > 1 else None)(
            self.s.find_windows("Save screensaver")), 20)
        self.assertIsNotNone(question, "the system asks before replacing the file")
        save_shot(self.s, Shot.grab(self.s), "maker-replace-question.png")
        self.s.key(question, "Return")

        def replaced():
            code, report = inspect(saver)
            return code == 0 and "CAPTION=Harbour at dawn" in report and settings_lines(report)
        lines = wait_until(replaced, 60)
        self.assertTrue(lines, inspect(saver)[1])
        self.assertIn("CAPTION=Harbour at dawn", section(lines, "Image0"))
        self.assertIn("CAPTION=Trip y", section(lines, "Image1"))
        # The pictures and the preview are the same bytes as before; only the settings changed.
        after = extracted(saver, os.path.join(self.s.tmp, "trip-after"))
        self.assertEqual(sorted(after), sorted(before))
        for name in before:
            if name != "settings.ini":
                self.assertEqual(after[name], before[name], name)
        self.assertTrue(wait_until(lambda: os.listdir(shows) == ["Trip.scr"], 10), os.listdir(shows))
        # The window goes on with the saved file.
        self.assertTrue(wait_until(lambda: (self.status_text(title) or "").startswith("Saved "), 10),
                        self.status_text(title))
        save_shot(self.s, Shot.grab(self.s), "maker-saved-over.png")

    def test_a_cancelled_save_writes_no_file(self):
        wid = self.start_with_big_photos("Large", 40)
        x, y, w, h = self.s.window_geometry(wid)
        target = os.path.join(self.out, "Large.scr")
        self.choose_file(wid, "ctrl+s", "Save screensaver", target)
        def saving():
            return [n for n in os.listdir(self.out) if n.startswith("Large")]
        self.assertTrue(wait_until(saving, 20), "the save has started")
        time.sleep(1.0)
        save_shot(self.s, Shot.grab(self.s), "maker-saving.png")
        # Cancel stands at the storyboard's bottom right, above the status bar.
        self.s.click(x + w - PANEL_W - 52, y + h - 21 - 20)
        time.sleep(1.0)
        save_shot(self.s, Shot.grab(self.s), "maker-cancel-clicked.png")
        self.assertTrue(wait_until(lambda: not saving(), 30), saving())
        save_shot(self.s, Shot.grab(self.s), "maker-cancelled.png")
        # Nothing turns up afterwards either: the save has ended.
        time.sleep(3)
        self.assertEqual(saving(), [])

    def test_try_it_plays_the_show_full_screen_and_removes_its_file_afterwards(self):
        folder = self.s.drive_c("photos", "Try")
        os.makedirs(folder)
        flat_jpeg(folder, "only.jpg", (0, 180, 180), 640, 480)
        self.start_maker(self.s.windows_path(folder))
        wid = self.s.wait_window("Try" + SUFFIX, 30)
        self.assertIsNotNone(wid)

        def tried():
            return glob.glob(self.s.drive_c("**", "PicShow Maker try *.scr"), recursive=True)
        self.s.key(wid, "F5")
        saver = self.s.wait_window(SAVER_TITLE, 60)
        self.assertIsNotNone(saver, "F5 runs the show full screen")
        self.assertEqual(len(tried()), 1, "from a temporary screensaver file")
        shot = settled_screen(self.s, lambda g: close(g.px(SCREEN_W // 2, SCREEN_H // 2), (0, 180, 180), 30))
        save_shot(self.s, shot, "maker-try-it.png")
        self.assertTrue(close(shot.px(SCREEN_W // 2, SCREEN_H // 2), (0, 180, 180), 30))
        # A key ends it, as any screensaver; then the temporary file goes.
        self.s.key(saver, "Escape")
        self.assertTrue(wait_until(lambda: not self.s.find_windows(SAVER_TITLE), 20))
        self.assertTrue(wait_until(lambda: not tried(), 20), tried())

    def test_the_status_bar_says_saving_until_the_save_ends_while_thumbnails_arrive(self):
        title = "Busy" + SUFFIX
        wid = self.start_with_big_photos("Busy", 100)
        # A picture selected: every thumbnail that arrives refreshes the status bar.
        _, corner, _ = self.layout(wid)
        x, y, w, h = self.thumb_box(corner, 0, 3)
        self.s.click(x + w // 2, y + h // 2)
        target = os.path.join(self.out, "Busy.scr")
        self.choose_file(wid, "ctrl+s", "Save screensaver", target)

        def saving():
            return [n for n in os.listdir(self.out) if n.startswith("Busy")]
        self.assertTrue(wait_until(saving, 20), "the save has started")
        texts = []
        for _ in range(8):
            texts.append(self.status_text(title))
            time.sleep(0.3)
        save_shot(self.s, Shot.grab(self.s), "maker-saving-status.png")
        self.assertTrue(saving(), "the save still runs")
        self.assertTrue(all(t and t.startswith("Saving ") and t.endswith("Busy.scr\u2026") for t in texts), texts)
        # Its result follows it.
        self.s.key(wid, "Escape")
        self.assertTrue(wait_until(lambda: not saving(), 30), saving())
        self.assertTrue(wait_until(lambda: self.status_text(title) == "The save was cancelled; nothing was written.", 10),
                        self.status_text(title))
        # It stays while the remaining thumbnails arrive.
        time.sleep(2)
        self.assertEqual(self.status_text(title), "The save was cancelled; nothing was written.")

    def test_a_caption_character_the_code_page_cannot_hold_is_marked_and_stops_the_save(self):
        folder = self.s.drive_c("photos", "Seoul")
        os.makedirs(folder)
        picture = flat_jpeg(folder, "x.jpg", (0, 120, 200), 640, 480)
        saver = make_saver(self.s.drive_c("made", "Seoul.scr"), [picture], "--local-caption", "\uc0ac\uc9c4 {name}")
        wid, title = self.open_and_select_first(saver, "Seoul", 1)
        label = wait_until(lambda: self.control(title, "Static", "&Caption:"), 10)
        self.assertIsNotNone(label)

        def mark():
            """The warning sign beside the caption's label: a visible icon at its right end."""
            return next((rect for c, t, rect, visible in self.controls(title)
                         if c == "Static" and t == "" and visible and rect[1] < label[3] and rect[3] > label[1]
                         and rect[0] >= label[0]), None)

        def reds(shot):
            return shot.count(label[0], label[1], label[2] - label[0], label[3] - label[1],
                              lambda p: p[0] > 150 and p[1] < 60 and p[2] < 60)
        time.sleep(0.5)
        self.assertIsNone(mark(), "UTF-8 holds the caption: no mark")
        self.assertEqual(reds(Shot.grab(self.s)), 0)

        # Code page 1252, the second choice of its list.
        combo = self.control(title, "ComboBox", "UTF-8")
        self.s.click((combo[0] + combo[2]) // 2, (combo[1] + combo[3]) // 2)
        time.sleep(0.5)
        self.s.key_focused("Down", "Return")
        # The show has changed: its title carries the mark of unsaved work.
        title = "*" + title
        self.assertIsNotNone(self.s.wait_window(r"\*Seoul" + SUFFIX, 10))
        sign = wait_until(mark, 10)
        self.assertIsNotNone(sign, "the caption is marked")
        time.sleep(0.5)
        shot = Shot.grab(self.s)
        save_shot(self.s, shot, "maker-caption-mark.png")
        self.assertGreater(reds(shot), 10, "the caption's label turns red")
        face = shot.px(label[0] - 2, label[1])
        self.assertGreater(shot.count(sign[0], sign[1], sign[2] - sign[0], sign[3] - sign[1],
                                      lambda p: not close(p, face, tol=30)), 20, "the warning sign is drawn")
        status = self.status_text(title)
        self.assertIn("\u201c\uc0ac\u201d, \u201c\uc9c4\u201d cannot be written in code page 1252", status)
        # The opened show's background (clBlack in its settings) is named as a person reads it.
        buttons = [t for c, t, _, _ in self.controls(title) if c == "Button"]
        self.assertIn("Black\u2026", buttons)

        # Saving (to the opened file, without asking where) says so and writes nothing.
        before = os.path.getmtime(saver)
        self.s.key(wid, "ctrl+s")
        box = self.s.wait_window("PicShow Maker", 20)
        self.assertIsNotNone(box, "the save names the characters first")
        text = self.s.wine(self.wintext, "PicShow Maker").stdout
        self.assertIn("picture 1 (x)", text)
        self.assertIn("\u201c\uc0ac\u201d", text)
        self.assertIn("1252", text)
        self.s.key(box, "Return")
        self.assertFalse(self.s.find_windows("Save screensaver"), "no save dialog was opened")
        self.assertEqual(os.path.getmtime(saver), before)

        # Back to UTF-8: the mark goes.
        self.s.click((combo[0] + combo[2]) // 2, (combo[1] + combo[3]) // 2)
        time.sleep(0.5)
        self.s.key_focused("Up", "Return")
        self.assertTrue(wait_until(lambda: mark() is None, 10))

    def test_a_korean_folder_fills_the_storyboard_and_saves_under_a_korean_name(self):
        folder = self.s.drive_c("photos", "\uc0ac\uc9c4")  # "photos"
        os.makedirs(folder)
        flat_jpeg(folder, "\ubc14\ub2e4.jpg", (0, 90, 220), 640, 480)  # "sea"
        flat_jpeg(folder, "\uc0b0.jpg", (30, 140, 30), 640, 480)  # "mountain"
        self.start_maker(self.s.windows_path(folder))
        wid = self.s.wait_window("\uc0ac\uc9c4" + SUFFIX, 30)
        self.assertIsNotNone(wid, "the window is titled after the Korean folder")
        # Natural order: "바다" (U+BC14) before "산" (U+C0B0).
        self.assert_storyboard(wid, ((0, 90, 220), (30, 140, 30)), "maker-korean-folder.png")

        # The save dialog offers the show's Korean name; only its folder is typed in front of it.
        self.s.key(wid, "ctrl+s")
        dialog = self.s.wait_window("Save screensaver", 20)
        self.assertIsNotNone(dialog)
        self.s.key(dialog, "Home")
        self.s.xdotool("type", "--delay", "20", self.s.windows_path(self.out) + "\\")
        self.s.key(dialog, "Return")
        target = os.path.join(self.out, "\uc0ac\uc9c4.scr")
        lines = self.written_settings(target)
        self.assertIn("COUNT=1", section(lines, "HEADER"))  # the last picture's index
        self.assertIn("NAME=\ubc14\ub2e4", section(lines, "Image0"))
        self.assertIn("NAME=\uc0b0", section(lines, "Image1"))


class MakerEditingTest(MakerSession):
    """Unsaved work, Undo and the keys of text boxes, as in every Windows program."""

    def start_folder(self, name, count):
        """Starts the Maker with a folder of `count` flat pictures and waits for their thumbnails;
        gives the process, the window and the storyboard's corner."""
        folder = self.s.drive_c("photos", name)
        os.makedirs(folder)
        for n in range(count):
            flat_jpeg(folder, f"{n}.jpg", ((200, 0, 0), (0, 150, 0), (0, 0, 200))[n % 3], 640, 480)
        proc = self.start_maker(self.s.windows_path(folder))
        wid = self.s.wait_window(name + SUFFIX, 30)
        self.assertIsNotNone(wid, "a show started from a folder has no unsaved changes")
        _, corner, _ = self.layout(wid)
        self.assertIsNotNone(self.wait_thumbnails(corner, count))
        return proc, wid, corner

    def click_thumb(self, corner, index):
        x, y, w, h = self.thumb_box(corner, index, 3)
        self.s.click(x + w // 2, y + h // 2)
        time.sleep(0.5)

    def saved_pictures(self, path):
        """The [ImageN] sections of a saved screensaver, by number, as lists of their lines."""
        lines = self.written_settings(path)
        names = [line[1:-1] for line in lines if line.startswith("[Image")]
        return [section(lines, name) for name in names]

    def test_closing_with_unsaved_changes_asks_and_cancel_keeps_the_window(self):
        proc, wid, corner = self.start_folder("Family", 2)
        self.click_thumb(corner, 0)
        self.s.key(wid, "Delete")
        self.assertIsNotNone(self.s.wait_window(r"\*Family" + SUFFIX, 10), "a change marks the title")

        self.s.key(wid, "alt+F4")
        question = self.s.wait_window("PicShow Maker", 20)
        self.assertIsNotNone(question, "closing asks about the unsaved changes")
        save_shot(self.s, Shot.grab(self.s), "maker-save-changes-question.png")
        self.assertIn("Do you want to save changes to Family?", self.s.wine(self.wintext, "PicShow Maker").stdout)
        self.s.key(question, "Escape")
        self.assertTrue(wait_until(lambda: not self.s.find_windows("PicShow Maker"), 10))
        time.sleep(1)
        self.assertIsNone(proc.poll(), "Cancel keeps the program running")
        self.assertTrue(self.s.find_windows(r"\*Family" + SUFFIX), "with its changes")

        # Undo takes the show back to what it started as: no mark; Redo deletes again.
        self.s.key(wid, "ctrl+z")
        self.assertIsNotNone(self.s.wait_window("Family" + SUFFIX, 10), "undone, the show is unchanged")
        self.s.key(wid, "ctrl+y")
        self.assertIsNotNone(self.s.wait_window(r"\*Family" + SUFFIX, 10))

        # Saved to a file, the mark goes, and closing asks nothing.
        target = os.path.join(self.out, "Family.scr")
        self.choose_file(wid, "ctrl+s", "Save screensaver", target)
        self.assertEqual(len(self.saved_pictures(target)), 1)
        self.assertIsNotNone(self.s.wait_window("Family" + SUFFIX, 20), "saved, the title loses its mark")
        self.s.key(wid, "alt+F4")
        self.assertEqual(self.s.wait_exit(proc, 20), 0, "a saved show closes without a question")

    def test_new_saves_the_changes_first_and_the_saved_show_opens_from_the_recent_list(self):
        proc, wid, corner = self.start_folder("Outing", 2)
        self.click_thumb(corner, 1)
        self.s.key(wid, "Delete")
        self.assertIsNotNone(self.s.wait_window(r"\*Outing" + SUFFIX, 10))
        # Ctrl+N asks; Save (the default button) asks where, saves, and then starts the new show.
        self.s.key(wid, "ctrl+n")
        question = self.s.wait_window("PicShow Maker", 20)
        self.assertIsNotNone(question, "a new show asks about the unsaved changes")
        target = os.path.join(self.out, "Outing.scr")
        self.choose_file(question, "Return", "Save screensaver", target)
        self.assertEqual(len(self.saved_pictures(target)), 1)
        self.assertIsNotNone(self.s.wait_window("Untitled" + SUFFIX, 20), "after the save, the new show")
        self.assertEqual(self.status_text("Untitled" + SUFFIX), "0 pictures")
        # The File menu lists the saved show first: Alt+F, 1 opens it again.
        self.s.key(wid, "alt+f")
        time.sleep(0.7)
        self.s.key_focused("1")
        self.assertIsNotNone(self.s.wait_window("Outing" + SUFFIX, 20), "the recent show opens")
        self.assertTrue(wait_until(lambda: (self.status_text("Outing" + SUFFIX) or "").startswith("1 picture"), 10),
                        self.status_text("Outing" + SUFFIX))

    def test_typing_a_caption_is_one_step_of_undo(self):
        proc, wid, corner = self.start_folder("Typing", 2)
        self.click_thumb(corner, 0)
        self.s.key(wid, "Tab")
        self.s.xdotool("type", "--delay", "30", "Beach day")
        self.assertIsNotNone(self.s.wait_window(r"\*Typing" + SUFFIX, 10))
        # Another picture selected ends the typing; one Ctrl+Z takes all of it back, and the show
        # is as it started.
        self.click_thumb(corner, 1)
        self.s.key(wid, "ctrl+z")
        self.assertIsNotNone(self.s.wait_window("Typing" + SUFFIX, 10), "one step undoes the whole caption")
        self.s.key(wid, "ctrl+y")
        self.assertIsNotNone(self.s.wait_window(r"\*Typing" + SUFFIX, 10))
        target = os.path.join(self.out, "Typing.scr")
        self.choose_file(wid, "ctrl+s", "Save screensaver", target)
        pictures = self.saved_pictures(target)
        self.assertIn("CAPTION=Beach day", pictures[0])
        self.assertIn("CAPTION=", pictures[1])

    def test_the_preview_places_the_picture_as_the_show_will(self):
        proc, wid, corner = self.start_folder("Placing", 1)
        top, _, panel = self.layout(wid)
        px, py = panel + 8 + 1, top + 6 + 20 + 5 * 28 + 1
        self.click_thumb(corner, 0)
        self.s.key(wid, "Tab", "Tab", "Tab")  # caption, display time, placement
        # Each placement in turn (Fill, Centred, Stretched), with where the 4:3 picture of 640 ×
        # 480 stands in the 16:9 preview at the end of the effect: covering it, at its own size
        # on a screen 1920 pixels wide (640 / 1920 of the preview's width, in its shape), or
        # stretched over it.
        w = PREVIEW_W * 640 // 1920
        expected = {"Fill": (0, 0, PREVIEW_W, PREVIEW_H),
                    "Centred": ((PREVIEW_W - w) // 2, (PREVIEW_H - w * 3 // 4) // 2, w, w * 3 // 4),
                    "Stretched": (0, 0, PREVIEW_W, PREVIEW_H)}
        for name in ("Fill", "Centred", "Stretched"):
            self.s.key(wid, "Down")
            time.sleep(2.2)
            shot = Shot.grab(self.s, px, py, PREVIEW_W, PREVIEW_H)
            save_shot(self.s, Shot.grab(self.s), f"maker-preview-{name.lower()}.png")
            box = shot.bbox((200, 0, 0), tol=40)
            self.assertIsNotNone(box, name)
            self.assertLessEqual(sum(abs(a - b) for a, b in zip(box, expected[name])), 6, (name, box))

    def test_deleting_every_picture_and_undoing_it_saves_every_picture(self):
        proc, wid, corner = self.start_folder("Keep", 3)
        self.click_thumb(corner, 0)
        self.s.key(wid, "ctrl+a", "Delete")
        self.assertIsNotNone(self.s.wait_window(r"\*Keep" + SUFFIX, 10))
        time.sleep(0.5)
        x, y, w, h = self.s.window_geometry(wid)
        list_w = w - PANEL_W
        shot = Shot.grab(self.s)
        save_shot(self.s, shot, "maker-empty-storyboard.png")
        # The empty storyboard says how to fill it, in grey text across its middle.
        self.assertGreater(shot.count(x + list_w // 4, y + h // 2 - 40, list_w // 2, 80,
                                      lambda p: max(p) < 200), 50, "the empty storyboard's text is drawn")
        self.assertFalse(close(shot.px(corner[0] + FIRST_THUMB[0] + 80, corner[1] + FIRST_THUMB[1] + 60),
                               (200, 0, 0), 40), "the thumbnails are gone")

        self.s.key(wid, "ctrl+z")
        self.assertIsNotNone(self.s.wait_window("Keep" + SUFFIX, 10))
        self.assertIsNotNone(self.wait_thumbnails(corner, 3), "the pictures are back")
        target = os.path.join(self.out, "Keep.scr")
        self.choose_file(wid, "ctrl+s", "Save screensaver", target)
        pictures = self.saved_pictures(target)
        self.assertEqual([p for picture in pictures for p in picture if p.startswith("NAME=")],
                         ["NAME=0", "NAME=1", "NAME=2"])

    def test_the_caption_boxs_own_keys_change_its_text_and_one_pictures_caption(self):
        proc, wid, corner = self.start_folder("Captions", 3)
        self.click_thumb(corner, 0)
        self.s.key(wid, "Tab")
        self.s.xdotool("type", "--delay", "30", "Old caption")
        # Ctrl+A selects the box's text (not every picture), typing replaces it, and Home and
        # Delete work in the text (Delete removes no picture).
        self.s.key(wid, "ctrl+a")
        self.s.xdotool("type", "--delay", "30", "Sunset")
        self.s.key(wid, "Home", "Delete")
        # The panel's access keys reach its boxes: Alt+O, the top caption.
        self.s.key(wid, "alt+o")
        self.s.xdotool("type", "--delay", "30", "Our summer")
        time.sleep(0.5)
        save_shot(self.s, Shot.grab(self.s), "maker-caption-keys.png")
        target = os.path.join(self.out, "Captions.scr")
        self.choose_file(wid, "ctrl+s", "Save screensaver", target)
        self.assertIn("CAPTION=Our summer", section(self.written_settings(target), "GLOBALSET"))
        pictures = self.saved_pictures(target)
        self.assertEqual(len(pictures), 3, "no picture was deleted")
        self.assertIn("CAPTION=unset", pictures[0])
        for other in pictures[1:]:
            self.assertEqual([line for line in other if line.startswith("CAPTION=")], ["CAPTION="], other)


class MakerMotionTest(MakerSession):
    """Motion and random order chosen by keys: the preview moves the picture after its transition
    (its screen is sampled against the clock, so the class runs alone), and the saved show carries
    the keys picpack inspect names."""
    E2E_SERIAL = True

    def test_motion_and_random_order_chosen_by_keys_move_the_preview_and_are_saved(self):
        folder = self.s.drive_c("photos", "Moving")
        os.makedirs(folder)
        for n in range(2):
            photo_jpeg(folder, f"{n}.jpg", 640, 480, seed=7 + n)
        self.start_maker(self.s.windows_path(folder))
        wid = self.s.wait_window("Moving" + SUFFIX, 30)
        self.assertIsNotNone(wid)
        _, corner, _ = self.layout(wid)
        self.assertIsNotNone(self.wait_thumbnails(corner, 2))
        x, y, w, h = self.thumb_box(corner, 0, 3)
        self.s.click(x + w // 2, y + h // 2)
        time.sleep(2)  # the selection's own preview ends
        title = "Moving" + SUFFIX

        def preview():
            # Inside the preview's border, wherever the panel has scrolled it to.
            left, top, _, _ = self.control(title, "PicShowMakerEffectPreview", "Effect preview")
            return lambda: Shot.grab(self.s, left + 1, top + 1, PREVIEW_W, PREVIEW_H)
        # Alt+M, End: the show's Motion is Ken Burns, the last choice (the panel scrolls to it);
        # the preview plays again, and after its transition (1.5 s) the picture moves for 2 s,
        # then stands.
        self.s.key(wid, "alt+m", "End")
        start = time.monotonic()
        self.assertIsNotNone(self.s.wait_window(r"\*Moving" + SUFFIX, 10), "the change marks the title")
        title = "*Moving" + SUFFIX
        grab = preview()

        def at(seconds):
            time.sleep(max(0.0, start + seconds - time.monotonic()))
            return grab()
        early, late = at(2.0), at(2.8)
        save_shot(self.s, Shot.grab(self.s), "maker-preview-motion.png")
        end, after = at(5.0), at(5.5)
        self.assertNotEqual(early.data, late.data, "the picture moves after the transition")
        self.assertEqual(end.data, after.data, "and stands once its time is over")

        # Alt+Y ticks Play in random order; Alt+I, Home, Down: the first picture's own Motion is
        # None, after the show's default.
        self.s.key(wid, "alt+y")
        self.s.key(wid, "alt+i", "Home", "Down")
        time.sleep(0.5)
        save_shot(self.s, Shot.grab(self.s), "maker-motion-rows.png")
        target = os.path.join(self.out, "Moving.scr")
        self.choose_file(wid, "ctrl+s", "Save screensaver", target)
        lines = self.written_settings(target)
        self.assertIn("MOTION=kenburns", section(lines, "GLOBALSET"))
        self.assertIn("ORDER=shuffle", section(lines, "GLOBALSET"))
        self.assertIn("MOTION=none", section(lines, "Image0"))
        self.assertEqual([line for line in section(lines, "Image1") if line.startswith("MOTION")], [])
        _, report = inspect(target)
        for line in ("Motion: Ken Burns\n", "Order: random\n", "      Motion: None\n"):
            self.assertIn(line, report)


class MakerWindowSizeTest(MakerSession):
    """On a desktop with a window manager: the panel at every size of the window."""

    @classmethod
    def new_session(cls):
        return Session(window_manager=True)

    def labels(self, title):
        """The panel's visible labels ("&Caption:" and the like) with their rectangles."""
        return [(t, rect) for c, t, rect, visible in self.controls(title)
                if c == "Static" and visible and t.endswith(":")]

    def test_the_panel_is_drawn_whole_after_maximize_restore_and_shrink(self):
        folder = self.s.drive_c("photos", "Sizes")
        os.makedirs(folder)
        flat_jpeg(folder, "a.jpg", (200, 0, 0), 640, 480)
        self.start_maker(self.s.windows_path(folder))
        title = "Sizes" + SUFFIX
        wid = self.s.wait_window(title, 30)
        self.assertIsNotNone(wid)
        time.sleep(2)

        def panel_shot():
            # The panel without its scroll bar, whose thumb follows the window's height.
            left, top, right, bottom = self.panel(title)
            return Shot.grab(self.s, left, top, right - left - 20, min(bottom - top, 560))
        fresh = panel_shot()
        save_shot(self.s, Shot.grab(self.s), "maker-size-fresh.png")
        size = self.s.window_geometry(wid)[2:]

        # Maximized with the window menu (Alt+Space, Maximize), restored with a double click on
        # the title bar, as a person does.
        for name in ("maximized", "restored"):
            if name == "maximized":
                self.s.key(wid, "alt+space")
                time.sleep(0.7)
                self.s.key_focused("x")
            else:
                x, y, w, _ = self.s.window_geometry(wid)
                self.s.mousemove(x + w // 2, y - 8)
                self.s.xdotool("click", "--repeat", "2", "--delay", "80", "1")
            changed = wait_until(lambda: (self.s.window_geometry(wid)[2:] != size) == (name == "maximized"), 10)
            self.assertTrue(changed, f"the window is {name}")
            time.sleep(1.5)
            save_shot(self.s, Shot.grab(self.s), f"maker-size-{name}.png")
            self.assertEqual(panel_shot().data, fresh.data, f"{name}, the panel is drawn as in a fresh window")

        # Shrunk lower than the panel: it scrolls; every label in sight is drawn.
        self.s.xdotool("windowsize", str(wid), "700", "420")
        time.sleep(1.5)
        shot = Shot.grab(self.s)
        save_shot(self.s, shot, "maker-size-shrunk.png")
        panel = self.panel(title)

        def in_sight(rect):
            return rect[1] >= panel[1] and rect[3] <= panel[3]
        seen = [(t, r) for t, r in self.labels(title) if in_sight(r)]
        self.assertTrue(seen)
        for text, r in seen:
            self.assertGreater(shot.count(r[0], r[1], r[2] - r[0], r[3] - r[1], lambda p: max(p) < 90), 5,
                               f"{text} is drawn")
        logo = dict(self.labels(title))["Setup &logo:"]
        self.assertFalse(in_sight(logo), "the last row is below the window's edge")
        # The mouse wheel over the panel brings it into sight.
        self.s.mousemove((panel[0] + panel[2]) // 2, (panel[1] + panel[3]) // 2)
        for _ in range(6):
            self.s.xdotool("click", "5")
        time.sleep(1)
        shot = Shot.grab(self.s)
        save_shot(self.s, shot, "maker-size-scrolled.png")
        logo = dict(self.labels(title))["Setup &logo:"]
        self.assertTrue(in_sight(logo), logo)
        self.assertGreater(shot.count(logo[0], logo[1], logo[2] - logo[0], logo[3] - logo[1],
                                      lambda p: max(p) < 90), 5, "the last row is drawn")


class MakerHighDpiTest(MakerSession):
    """A screen of 192 DPI (twice 1024 × 768 in pixels): the window and its controls scale."""

    @classmethod
    def new_session(cls):
        return HighDpiSession(width=2048, height=1536)

    def test_the_window_lays_out_at_twice_the_size_with_nothing_clipped(self):
        folder = self.s.drive_c("photos", "Large print")
        os.makedirs(folder)
        for n, colour in enumerate(((200, 0, 0), (0, 150, 0), (0, 0, 200))):
            flat_jpeg(folder, f"{n}.jpg", colour, 640, 480)
        self.start_maker(self.s.windows_path(folder))
        title = "Large print" + SUFFIX
        wid = self.s.wait_window(title, 30)
        self.assertIsNotNone(wid)
        time.sleep(2)
        shot = Shot.grab(self.s)
        save_shot(self.s, shot, "maker-192dpi.png")
        found = self.controls(title)
        client = found[0][2]
        # The remembered 96-DPI size, doubled (frame included).
        self.assertGreater(client[2] - client[0], 1900)
        self.assertGreater(client[3] - client[1], 1300)
        visible = [(c, t, r) for c, t, r, v in found[1:] if v]
        panel_rect = self.panel(title)
        for c, t, r in visible:
            # The panel is taller than the window at this size and scrolls: its rows below its
            # bottom edge are out of sight until scrolled to, and only need to be inside it across.
            scrolled = panel_rect[0] <= r[0] and r[3] > panel_rect[3]
            self.assertTrue(client[0] <= r[0] < r[2] <= client[2] and
                            (scrolled or client[1] <= r[1] < r[3] <= client[3]),
                            f"{c} {t!r} {r} stands inside the window {client}")
        # The panel's rows: twice their height at 96 DPI, one under the other without overlapping.
        caption = self.control(title, "Edit", "")
        label = self.control(title, "Static", "&Caption:")
        self.assertGreaterEqual(caption[3] - caption[1], 40)
        self.assertGreaterEqual(label[2] - label[0], 180)
        panel = sorted((r for c, t, r in visible if r[0] >= label[0] and c in ("Static", "Edit", "ComboBox", "Button")),
                       key=lambda r: (r[1], r[0]))
        for a, b in zip(panel, panel[1:]):
            overlap = min(a[2], b[2]) > max(a[0], b[0]) and min(a[3], b[3]) > max(a[1], b[1])
            self.assertFalse(overlap and a != b, f"{a} and {b} overlap")
        # The label's text is drawn in a font of twice the size: its letters' ink is over 14 rows
        # high ("C" of an 8-point font is 8 rows at 96 DPI), and none of it is cut at the bottom.
        ink = [y for y in range(label[1], label[3])
               if shot.count(label[0], y, label[2] - label[0], 1, lambda p: max(p) < 90)]
        self.assertTrue(ink, "the label is drawn")
        self.assertGreaterEqual(ink[-1] - ink[0] + 1, 14, ink)
        self.assertLess(ink[-1], label[3] - 1, "the text's bottom is not clipped")
        # The thumbnails are made at twice their size, as is everything else.
        green = Shot.grab(self.s, client[0], client[1], label[0] - client[0], 800).bbox((0, 150, 0), tol=30)
        self.assertIsNotNone(green, "the thumbnails are made")
        self.assertLessEqual(abs(green[2] - 2 * THUMB_W) + abs(green[3] - 2 * THUMB_H), 6, green)
        # So is the effect preview: selecting the red picture plays the effect towards it, which
        # ends with the picture placed as the show places it (Fit): as high as the preview, in
        # its own shape (4:3), centred.
        preview = self.control(title, "PicShowMakerEffectPreview", "Effect preview")
        self.assertIsNotNone(preview)
        self.assertEqual((preview[2] - preview[0], preview[3] - preview[1]), (2 * PREVIEW_W + 2, 2 * PREVIEW_H + 2))
        self.s.click(client[0] + green[0] - 2 * (THUMB_W + 16) + THUMB_W, client[1] + green[1] + THUMB_H)
        time.sleep(2.5)
        shot = Shot.grab(self.s)
        save_shot(self.s, shot, "maker-192dpi-preview.png")
        red = Shot.grab(self.s, preview[0], preview[1], preview[2] - preview[0], preview[3] - preview[1]).bbox(
            (200, 0, 0), tol=40)
        self.assertIsNotNone(red, "the preview shows the selected picture")
        self.assertLessEqual(abs(red[2] - 2 * PREVIEW_H * 4 // 3) + abs(red[3] - 2 * PREVIEW_H), 6, red)
        self.assertLessEqual(abs(red[0] + red[2] // 2 - (preview[2] - preview[0]) // 2), 3, red)
