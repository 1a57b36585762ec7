"""A saver left running for two minutes, cycling through its pictures every two seconds, keeps
its resource use flat."""
import os
import time
import unittest

from harness import (SessionTestCase, Shot, build_tool, install_saver, photo_jpeg, start_saver,
                     stop_saver)

# Runs beside other classes (runner.py): it counts objects, handles and memory, which do not
# depend on the clock, and the saver it watches uses a few per cent of a processor.

SOAK_SECONDS = 120
FIRST_SAMPLE = 20  # by then every picture has been shown at least once
SAMPLE_EVERY = 10
# Allowed growth over the first sample. A stretched picture is 1024 x 768 x 3 bytes = 2.3 MB,
# so one bitmap leaked per picture would pass these within a few cycles.
MARGINS = {"gdi": 10, "user": 10, "handles": 10, "fds": 8,
           "pagefile": 8 << 20, "rss": 12 << 20}


def linux_figures(pid):
    """Resident memory and open file descriptors of the Wine process, from /proc."""
    figures = {}
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                figures["rss"] = int(line.split()[1]) * 1024
    figures["fds"] = len(os.listdir(f"/proc/{pid}/fd"))
    return figures


class SaverSoakTest(SessionTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.procstat = build_tool("procstat.c", "procstat.exe", unicode=True, libs=["psapi"])

    def windows_figures(self):
        """GDI and USER objects, handles and page-file use as Windows reports them; Wine answers
        0 where it does not keep a figure, and such figures are left out."""
        r = self.s.wine(self.procstat)
        self.assertEqual(r.returncode, 0, r.stderr)
        values = dict(kv.split("=") for kv in r.stdout.split())
        return {k: int(values[k]) for k in ("gdi", "user", "handles", "pagefile")
                if int(values[k]) > 0}

    def test_resource_use_stays_flat_while_the_show_cycles(self):
        pictures = [photo_jpeg(self.s.tmp, f"p{n}.jpg", 640, 480, seed=n) for n in range(4)]
        path = install_saver(self.s, "Soak.scr", pictures, "--size", "0", "--wait", "1",
                             "--transition", "3,1,27,35", "--caption", "Soak")
        proc, wid = start_saver(self.s, path)
        self.assertIsNotNone(wid)
        self.addCleanup(stop_saver, self.s, proc, wid)

        start = time.time()
        samples = []
        next_sample = FIRST_SAMPLE
        while next_sample <= SOAK_SECONDS:
            time.sleep(max(0, start + next_sample - time.time()))
            self.assertIsNone(proc.poll(), "the saver ended during the soak")
            figures = self.windows_figures()
            figures.update(linux_figures(proc.pid))
            samples.append(figures)
            next_sample += SAMPLE_EVERY
        print("\nsoak samples:", samples)

        # Still showing: the centre of the screen changes within two pictures' time.
        before = Shot.grab(self.s, 512, 384, 1, 1).px(0, 0)
        changed = False
        for _ in range(25):
            time.sleep(0.2)
            if Shot.grab(self.s, 512, 384, 1, 1).px(0, 0) != before:
                changed = True
                break
        self.assertTrue(changed, "the show stopped")

        self.assertIn("pagefile", samples[0], "no memory figure from the process")
        baseline = samples[0]
        for name, margin in MARGINS.items():
            if name not in baseline:
                continue
            with self.subTest(figure=name):
                highest = max(s[name] for s in samples)
                self.assertLessEqual(highest, baseline[name] + margin,
                                     [s[name] for s in samples])
        self.assertEqual(stop_saver(self.s, proc, wid), 0)


if __name__ == "__main__":
    unittest.main()
