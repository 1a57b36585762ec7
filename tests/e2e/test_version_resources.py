"""What Windows reads from the version resources of the programs in dist/ (the texts
Explorer's Properties and the system's prompts show), through its own version services."""
import os

from harness import DIST, SessionTestCase, build_tool

PROGRAMS = [  # file, description, internal name, fixed size (None: any)
    ("PicShow.scr", "PicShow screensaver", "PicShow", 526336),
    ("Setup.exe", "PicShow Setup", "Setup", 231424),
    ("picpack.exe", "PicShow picture packer", "picpack", None),
    ("PicShowMaker.exe", "PicShow Maker", "PicShowMaker", None),
]


class VersionResourceTest(SessionTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.verinfo = build_tool("verinfo.c", "verinfo.exe", unicode=True, libs=("version",))

    def version_of(self, path):
        r = self.s.wine(self.verinfo, path)
        self.assertEqual(r.returncode, 0, f"no version resource in {path}")
        return dict(line.split("\t", 1) for line in r.stdout.splitlines() if "\t" in line)

    def test_each_program_says_what_it_is(self):
        versions = set()
        for name, description, internal, size in PROGRAMS:
            with self.subTest(name):
                path = os.path.join(DIST, name)
                info = self.version_of(path)
                self.assertEqual(info.get("FileDescription"), description)
                self.assertEqual(info.get("ProductName"), "PicShow")
                self.assertEqual(info.get("InternalName"), internal)
                self.assertEqual(info.get("OriginalFilename"), name)
                self.assertEqual(info.get("Translation"), "040904b0")
                self.assertNotIn("CompanyName", info)
                self.assertEqual(info.get("FileVersion"), info.get("ProductVersion"))
                versions.add(info.get("FileVersion"))
                if size is not None:
                    self.assertEqual(os.path.getsize(path), size)
        # One version for the whole product.
        self.assertEqual(len(versions), 1, versions)
        self.assertRegex(versions.pop(), r"^\d+\.\d+\.\d+$")
