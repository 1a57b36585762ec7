"""Texts in any language on an English Windows: captions read in the code page the settings name
(HEADER CODEPAGE), and a setup title marked as UTF-8, against the same texts in the system's ANSI
code page (1252 on this prefix)."""
import os
import subprocess
import time
import unittest

from harness import (DIST, PICPACK, SCREEN_H, SCREEN_W, Session, SessionTestCase, Shot, close,
                     flat_jpeg, make_saver, save_shot, settled_screen, start_saver, stop_saver,
                     wait_until)

GREEN = (0, 200, 0)
STRIP = 16  # the caption labels: 13-pixel text along the top and bottom edges
SETUP = os.path.join(DIST, "Setup.exe")

SEOUL_TRIP = "서울 여행"  # the show's caption
SEA = "바다 Ω 2"          # the picture's caption; code page 949 holds the Greek letter too
# Characters no font draws: each shows as the same empty box, as Hangul would without a font.
NO_GLYPHS = "\ue000\ue000 \ue000\ue000"


def link_hangul_font(session, face):
    """Windows draws the characters a face lacks from the fonts linked to it (FontLink
    SystemLink); this prefix links Nanum Gothic to `face` for Hangul, which the English prefix's
    fonts lack."""
    session.reg_add(r"HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink", face,
                    "REG_MULTI_SZ", "NanumGothic.ttf,NanumGothic")


def area(shot, x, y, w, h):
    """The RGB bytes of a rectangle of a screenshot, to compare pixel for pixel."""
    return b"".join(shot.data[3 * ((y + r) * shot.width + x):3 * ((y + r) * shot.width + x + w)]
                    for r in range(h))


def settings(caption, local, codepage=None):
    """A settings text (str) of one picture with both captions, and CODEPAGE when given."""
    header = ["[HEADER]", "COUNT=0"] + ([f"CODEPAGE={codepage}"] if codepage is not None else [])
    return "\r\n".join(header + [
        "[GLOBALSET]", "BACKGROUNDCOLOR=clBlack", f"CAPTION={caption}",
        "[Image0]", "LOCAL=1", "WAIT=00", "SIZE=1", "TRANSITION=01", f"CAPTION={local}"]) + "\r\n"


class CaptionCodePageTest(SessionTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        link_hangul_font(cls.s, "Microsoft Sans Serif")  # the face of captions in a named code page
        cls.green = flat_jpeg(cls.pics, "green.jpg", GREEN, 320, 240)

    def captions(self, name, text):
        """The two caption strips (top, bottom) of a show whose settings are the bytes `text`."""
        ini = os.path.join(self.s.tmp, name + ".ini")
        with open(ini, "wb") as f:
            f.write(text)
        path = make_saver(self.s.drive_c("saver", name), [self.green], "--settings", ini)
        proc, wid = start_saver(self.s, path)
        self.assertIsNotNone(wid, f"no {name} window")
        centre = (SCREEN_W // 2, SCREEN_H // 2)
        shot = settled_screen(self.s, lambda sh: close(sh.px(*centre), GREEN, 40))
        save_shot(self.s, shot, f"codepage-{name[:-4].lower()}.png")
        self.assertEqual(stop_saver(self.s, proc, wid), 0)
        self.assertTrue(close(shot.px(*centre), GREEN, 40), f"centre is {shot.px(*centre)}")
        lit = lambda p: max(p) >= 120  # text on the black background
        strips = []
        for y in (0, SCREEN_H - STRIP):
            self.assertGreater(shot.count(0, y, SCREEN_W, STRIP, lit), 40, f"{name}: no caption")
            strips.append(area(shot, 0, y, SCREEN_W, STRIP))
        return tuple(strips)

    def test_captions_read_in_the_named_code_page_draw_the_same_on_an_english_windows(self):
        cp949 = self.captions("Cp949.scr", settings(SEOUL_TRIP, SEA, 949).encode("cp949"))
        utf8 = self.captions("Utf8.scr", settings(SEOUL_TRIP, SEA, 65001).encode("utf-8"))
        self.assertEqual(cp949[0], utf8[0], "the top captions differ")
        self.assertEqual(cp949[1], utf8[1], "the bottom captions differ")
        # Drawn as Hangul, not as the boxes of characters without glyphs.
        boxes = self.captions("Boxes.scr", settings(NO_GLYPHS, NO_GLYPHS, 65001).encode("utf-8"))
        self.assertNotEqual(utf8[0], boxes[0])

        # The same code page 949 bytes without the key are read in the system's ANSI code page
        # and drawn in the captions' bitmap face, as they always were (the screenshot shows the
        # mojibake); a show that names its code page draws in the outline face of the same design,
        # to which Windows links the fonts of other scripts.
        plain = self.captions("Plain.scr", settings(SEOUL_TRIP, SEA).encode("cp949"))
        self.assertNotEqual(plain[0], cp949[0])
        self.assertNotEqual(plain[1], cp949[1])

        # A code page the system cannot convert, or a value that is no number, is the same as no
        # key at all.
        for name, value in (("Unknown.scr", "12345"), ("NotANumber.scr", "UTF-8")):
            with self.subTest(codepage=value):
                self.assertEqual(self.captions(name, settings(SEOUL_TRIP, SEA, value).encode("cp949")),
                                 plain)

    def test_one_show_mixes_scripts_in_utf8(self):
        # Korean, Greek and accented Latin in one caption, which no ANSI code page holds all of
        # (the screenshot is kept for a person to look at); the Greek caption below it draws as
        # the same text in the Greek code page does.
        mixed = self.captions("Mixed.scr", settings("서울 · ΣΕΟΥΛ · Séoul", "ΕΛΛΑΔΑ", 65001)
                              .encode("utf-8"))
        greek = self.captions("Greek.scr", settings("Seoul", "ΕΛΛΑΔΑ", 1253).encode("cp1253"))
        self.assertEqual(mixed[1], greek[1], "the Greek caption differs from code page 1253's")


class SetupTitleCodePageTest(SessionTestCase):
    @classmethod
    def new_session(cls):
        # The backdrop is maximized by a window manager, as on a desktop.
        return Session(window_manager=True)

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        link_hangul_font(cls.s, "Arial")  # the title's face
        red = flat_jpeg(cls.s.tmp, "red.jpg", (220, 20, 20), 320, 240)
        cls.payload = make_saver(os.path.join(cls.s.tmp, "Holiday.scr"), [red])

    def title_area(self, name, *options):
        """The backdrop's title area (its client's top 43 rows) of a setup made with options."""
        setup = self.s.drive_c("Downloads", name)
        os.makedirs(os.path.dirname(setup), exist_ok=True)
        subprocess.run([PICPACK, "setup", "--setup", SETUP, "--payload", self.payload, "-o", setup,
                        "--name", "HOLIDAY.SCR", *options], check=True)
        proc = self.s.start_program(setup, cwd=os.path.dirname(setup))
        backdrop = self.s.wait_window("Screensaver Setup", timeout=30)
        self.assertIsNotNone(backdrop)
        dialog = self.s.wait_window("Lumora", timeout=30)
        self.assertIsNotNone(dialog)
        geometry = []
        wait_until(lambda: geometry.append(self.s.window_geometry(backdrop)) or (
            len(geometry) > 1 and geometry[-1] == geometry[-2] and
            geometry[-1][2] >= self.s.width - 8), timeout=15, interval=0.3)
        bx, by, bw, _ = geometry[-1]
        time.sleep(0.3)
        shot = Shot(self.s.keep(self.s.screenshot(name + ".png"),
                                f"codepage-setup-{name[:-4].lower()}.png"))
        self.s.key(dialog, "alt+F4")
        self.assertEqual(self.s.wait_exit(proc, 30), 0)
        white = shot.count(bx, by, bw, 43, lambda p: min(p) > 220)
        self.assertGreater(white, 100, f"{name}: no white title text")
        return area(shot, bx, by, bw, 43)

    def test_a_utf8_title_shows_as_the_same_title_in_the_ansi_code_page(self):
        # Western text: the title marked as UTF-8 (picpack's default) and the same title in the
        # prefix's code page, 1252, draw the same pixels.
        title = "Café Übersicht 2026"
        utf8 = self.title_area("Utf8Setup.exe", "--title", title)
        ansi = self.title_area("AnsiSetup.exe", "--title", title, "--codepage", "1252")
        self.assertEqual(utf8, ansi)
        # Korean: the UTF-8 title is neither the mojibake that its code page 949 bytes give here
        # nor the boxes of characters without glyphs.
        korean = self.title_area("KoreanSetup.exe", "--title", SEOUL_TRIP)
        mojibake = self.title_area("MojibakeSetup.exe", "--title", SEOUL_TRIP, "--codepage", "949")
        self.assertNotEqual(korean, mojibake)
        boxes = self.title_area("BoxesSetup.exe", "--title", NO_GLYPHS)
        self.assertNotEqual(korean, boxes)


if __name__ == "__main__":
    unittest.main()
