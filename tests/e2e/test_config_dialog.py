"""The configuration dialog and the quiet run modes of PicShow.scr."""
import os
import unittest

from harness import DIST, SessionTestCase, close, pixel, region_mean

ENGINE = os.path.join(DIST, "PicShow.scr")


class ConfigDialogTest(SessionTestCase):
    def start_dialog(self, *args):
        proc = self.s.start_program(ENGINE, *args)
        wid = self.s.wait_window("Lumora")
        self.assertIsNotNone(wid, f"no window captioned Lumora for {args}")
        return proc, wid

    def test_no_arguments_and_c_show_the_dialog_and_ok_ends_with_code_0(self):
        for args in [(), ("/c",), ("/c:1234",)]:
            with self.subTest(args=args):
                proc, wid = self.start_dialog(*args)
                shot = self.s.screenshot(f"conf{len(args)}.png")
                self.s.keep(shot, "config-dialog.png")
                x, y, w, h = self.s.window_geometry(wid)
                # The notice's single border and the button: the client area is not empty.
                self.assertGreater(w, 200)
                self.assertGreater(h, 80)
                self.s.key(wid, "Return")  # OK is the default button
                self.assertEqual(self.s.wait_exit(proc), 0)

    def test_ok_button_click_ends_the_program(self):
        proc, wid = self.start_dialog()
        x, y, w, h = self.s.window_geometry(wid)
        # xdotool reports the client area: the OK button's centre is at 86 + 20, 48 + 20.
        self.s.click(x + 106, y + 68)
        self.assertEqual(self.s.wait_exit(proc), 0)

    def test_alt_o_presses_ok(self):
        proc, wid = self.start_dialog("/C")
        self.s.key(wid, "alt+o")
        self.assertEqual(self.s.wait_exit(proc), 0)

    def test_dialog_is_centred_on_the_mouse_cursor(self):
        self.s.mousemove(500, 400)
        proc, wid = self.start_dialog()
        x, y, w, h = self.s.window_geometry(wid)
        # The client area's centre lies near the cursor (the frame shifts it by a few pixels).
        self.assertLess(abs(x + w // 2 - 500), 16)
        self.assertLess(abs(y + h // 2 - 400), 24)
        self.s.key(wid, "Return")
        self.assertEqual(self.s.wait_exit(proc), 0)

    def test_quiet_modes_exit_at_once_without_a_window(self):
        for args in [("/a", "0"), ("/a", "xyz"), ("/p", "0")]:
            with self.subTest(args=args):
                proc = self.s.start_program(ENGINE, *args)
                self.assertEqual(self.s.wait_exit(proc, timeout=20), 0)
                self.assertEqual(self.s.find_windows("Lumora"), [])


if __name__ == "__main__":
    unittest.main()
