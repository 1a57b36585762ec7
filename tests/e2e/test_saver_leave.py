"""Leaving the running saver: keys, mouse buttons, the allowance for mouse movements, the
screensaver system command, and the password check through PASSWORD.CPL."""
import os
import shutil
import time
import unittest

from harness import (SAVER_TITLE, SCREEN_H, SCREEN_W, SessionTestCase, build_tool, close, flat_jpeg,
                     install_saver, settled_screen, start_saver, stop_saver)

RED = (255, 0, 0)
# The picture: 400 x 300 in the middle of the screen (312..711, 234..533). The caption labels
# lie along the top and bottom edges, about 16 pixels high; mouse input over them is ignored,
# so every position used for movements stays well away from them.
PICTURE_AREA = (400, 300)
BACKGROUND_AREA = (100, 400)


class SaverRunning:
    """Starting a one-picture saver that stays on its picture (WAIT 00) and waiting until the
    picture is on the screen."""

    def start(self, name="Leave.scr", *options):
        red = flat_jpeg(self.s.tmp, "red.jpg", RED, 400, 300)
        path = install_saver(self.s, name, [red], "--wait", "0", "--transition", "1", *options)
        proc, wid = start_saver(self.s, path)
        self.assertIsNotNone(wid)
        self.addCleanup(stop_saver, self.s, proc, wid)
        return proc, wid

    def wait_picture(self):
        centre = (SCREEN_W // 2, SCREEN_H // 2)
        shot = settled_screen(self.s, lambda sh: close(sh.px(*centre), RED, 40))
        self.assertTrue(close(shot.px(*centre), RED, 40), "the picture never appeared")

    def still_running(self, proc, seconds=1.0):
        return self.s.wait_exit(proc, seconds) is None

    def moves_until_exit(self, proc, count):
        """Moves the mouse count times, alternately over the picture and over the background;
        returns the number of the move after which the process ended, or None. Under Wine on a
        display without a window manager, a closing window takes about 2 s to be withdrawn, so
        each move waits long enough for a close to become an exit."""
        for n in range(1, count + 1):
            x, y = PICTURE_AREA if n % 2 else BACKGROUND_AREA
            self.s.mousemove(x + 7 * n, y + 5 * n)
            if self.s.wait_exit(proc, 3.0) is not None:
                return n
        return None


class SaverLeaveTest(SaverRunning, SessionTestCase):
    def test_keys_close_the_saver_with_exit_code_0(self):
        # Plain keys, keys with Alt (system keys, F10 among them) and Ctrl+Tab all try to close;
        # Alt+F4 is one of the system keys and closes through the same handler.
        for key in ["a", "Escape", "Return", "space", "Left", "ctrl+Tab", "F10", "alt", "alt+F4"]:
            with self.subTest(key=key):
                proc, wid = self.start()
                time.sleep(0.5)
                self.s.key(wid, key)
                self.assertEqual(self.s.wait_exit(proc), 0)

    def test_tab_and_shift_tab_do_not_close(self):
        proc, wid = self.start()
        self.wait_picture()
        self.s.key(wid, "Tab")
        self.s.key(wid, "shift+Tab")
        self.assertTrue(self.still_running(proc, 1.5))
        self.s.key(wid, "b")
        self.assertEqual(self.s.wait_exit(proc), 0)

    def test_mouse_buttons_close_the_saver(self):
        for button, where in [(1, PICTURE_AREA), (1, BACKGROUND_AREA), (3, BACKGROUND_AREA),
                              (2, PICTURE_AREA)]:
            with self.subTest(button=button, where=where):
                self.s.mousemove(*where)
                proc, wid = self.start()
                self.wait_picture()
                self.s.click(where[0] + 3, where[1] + 3, button)
                self.assertEqual(self.s.wait_exit(proc), 0)

    def test_seventh_mouse_movement_closes_and_the_first_five_do_not(self):
        # Six movements are absorbed after start-up and the seventh closes. Wine itself sends one
        # mouse-move message when the full-screen window appears, which spends one of the six
        # before the test moves at all, so the saver may close at the test's sixth movement
        # already. The first five movements never close it; the seventh always does.
        self.s.mousemove(*BACKGROUND_AREA)
        proc, wid = self.start()
        self.wait_picture()
        closed_at = self.moves_until_exit(proc, 8)
        self.assertIsNotNone(closed_at, "eight movements did not close the saver")
        self.assertIn(closed_at, (6, 7))
        self.assertEqual(proc.returncode, 0)

    def test_mouse_input_over_the_caption_strip_does_not_close(self):
        self.s.mousemove(*BACKGROUND_AREA)
        proc, wid = self.start("Captioned.scr", "--caption", "Caption", "--local-caption", "{n}")
        self.wait_picture()
        for x, y in [(SCREEN_W // 2, 6), (200, 5), (SCREEN_W // 2, SCREEN_H - 6)]:
            self.s.click(x, y, 1)
            self.s.click(x, y, 3)
        # Movements within the strips do not spend the allowance either.
        for n in range(8):
            self.s.mousemove(300 + 11 * n, 4 + n % 2)
        self.assertTrue(self.still_running(proc, 1.5))
        self.s.key(wid, "a")
        self.assertEqual(self.s.wait_exit(proc), 0)

    def test_system_commands(self):
        sendmsg = build_tool("sendmsg.c", "sendmsg.exe", unicode=True)
        # SC_SCREENSAVE is answered with 1 and starts nothing; SC_CLOSE takes the normal way and
        # closes the window.
        for command, result, stays in [(0xF140, "1", True), (0xF060, None, False)]:
            with self.subTest(command=hex(command)):
                proc, wid = self.start()
                self.wait_picture()
                r = self.s.wine(sendmsg, SAVER_TITLE, "0x0112", hex(command), "0")
                if result is not None:
                    self.assertEqual(r.stdout.strip(), result)
                self.assertEqual(self.still_running(proc, 1.5), stays)
                self.assertEqual(stop_saver(self.s, proc, wid), 0)


class SaverPasswordTest(SaverRunning, SessionTestCase):
    """A required password is asked of a stand-in PASSWORD.CPL in the system directory, which
    answers from C:\\answer.txt and logs each call (the owner window's title) in C:\\calls.txt."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.cpl = build_tool("password_cpl.c", "PASSWORD.CPL", dll=True)
        r = cls.s.reg_add(r"HKCU\Control Panel\desktop", "ScreenSaveUsePassword", "REG_DWORD", 1)
        assert r.returncode == 0, r.stderr

    def setUp(self):
        shutil.copy(self.cpl, self.s.drive_c("windows", "system32", "PASSWORD.CPL"))
        for name in ("answer.txt", "calls.txt"):
            if os.path.exists(self.s.drive_c(name)):
                os.remove(self.s.drive_c(name))

    def answer(self, value):
        with open(self.s.drive_c("answer.txt"), "w") as f:
            f.write(f"{value}\n")

    def calls(self):
        try:
            with open(self.s.drive_c("calls.txt")) as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    def test_refused_password_keeps_the_saver_and_accepted_closes_it(self):
        # Alt+F4 is two system-key presses, Alt and then F4, and each of them asks.
        for key, asked in [("a", 1), ("alt+F4", 2)]:
            with self.subTest(key=key):
                self.setUp()
                proc, wid = self.start()
                self.wait_picture()
                self.answer(0)
                self.s.key(wid, key)
                self.assertTrue(self.still_running(proc, 1.5))
                # The service was asked at each press, with the slideshow window as owner.
                self.assertEqual(self.calls(), [SAVER_TITLE] * asked)
                self.answer(1)
                self.s.key(wid, key)
                self.assertEqual(self.s.wait_exit(proc), 0)
                self.assertEqual(self.calls(), [SAVER_TITLE] * (asked + 1))

    def test_refusal_restores_the_movement_allowance(self):
        self.s.mousemove(*BACKGROUND_AREA)
        proc, wid = self.start()
        self.wait_picture()
        self.answer(0)
        self.s.key(wid, "a")
        self.assertTrue(self.still_running(proc))
        self.assertEqual(len(self.calls()), 1)
        # After the refusal six movements are absorbed again and the seventh asks once more.
        x, y = BACKGROUND_AREA
        asked_at = None
        for n in range(1, 9):
            self.s.mousemove(x + 7 * n, y + 5 * (n % 2))
            time.sleep(0.4)
            if len(self.calls()) > 1:
                asked_at = n
                break
        self.assertEqual(asked_at, 7)
        self.assertIsNone(proc.poll(), "a refused password closed the saver")
        self.answer(1)
        self.s.key(wid, "a")
        self.assertEqual(self.s.wait_exit(proc), 0)

    def test_without_the_password_service_a_key_closes(self):
        os.remove(self.s.drive_c("windows", "system32", "PASSWORD.CPL"))
        proc, wid = self.start()
        self.wait_picture()
        self.s.key(wid, "a")
        self.assertEqual(self.s.wait_exit(proc), 0)
        self.assertEqual(self.calls(), [])


if __name__ == "__main__":
    unittest.main()
