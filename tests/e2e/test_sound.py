"""Music people have: an MP3 that picpack carries as a WAVE file around its unchanged frames. The
system's player decodes a compressed WAVE file through the audio compression manager; a probe
(fixtures/acmprobe.c) opens the same conversion, from the wrapped format to 16-bit PCM, and runs
it over the whole data chunk, as Windows would before playing the screensaver's sound."""
import os
import struct
import subprocess

from harness import PICPACK, SessionTestCase, WINE, build_tool, flat_jpeg, make_saver


def silent_mp3(path, header, frame_bytes, frames):
    """An MP3 of silent layer III frames (header, then side information and main data all zero),
    with an ID3v2 tag in front and an ID3v1 tag at the end, as players write them."""
    tag_body = b"TIT2\0\0\0\x05\0\0\0Song"
    id3v2 = b"ID3\x03\0\0" + bytes([0, 0, len(tag_body) >> 7, len(tag_body) & 0x7F]) + tag_body
    frame = bytes(header) + bytes(frame_bytes - 4)
    id3v1 = b"TAG" + b"Song".ljust(125, b"\0")
    with open(path, "wb") as f:
        f.write(id3v2 + frame * frames + id3v1)
    return path


class SoundTest(SessionTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.probe = build_tool("acmprobe.c", "acmprobe.exe", libs=("msacm32",))
        cls.picture = flat_jpeg(cls.pics, "blue.jpg", (0, 0, 200), 64, 48)

    def wrapped(self, name, mp3):
        """The sound picpack stores for the MP3, as `picpack extract` writes it back."""
        saver = make_saver(os.path.join(self.s.tmp, name + ".scr"), [self.picture], "--sound", mp3)
        parts = self.s.drive_c("sounds", name)
        subprocess.run([PICPACK, "extract", saver, parts], check=True, stdout=subprocess.DEVNULL)
        return os.path.join(parts, "sound.wav")

    def test_the_system_converter_decodes_a_wrapped_mp3_to_pcm(self):
        cases = [
            # name, frame header, frame bytes, channels, rate, samples per frame
            ("mpeg1-44k-stereo-128k", (0xFF, 0xFB, 0x90, 0x44), 417, 2, 44100, 1152),
            ("mpeg1-48k-mono-64k", (0xFF, 0xFB, 0x54, 0xC4), 192, 1, 48000, 1152),
            ("mpeg2-22k-mono-64k", (0xFF, 0xF3, 0x80, 0xC4), 208, 1, 22050, 576),
            ("mpeg2-16k-stereo-32k", (0xFF, 0xF3, 0x48, 0x04), 144, 2, 16000, 576),
        ]
        frames = 40
        for name, header, frame_bytes, channels, rate, samples in cases:
            with self.subTest(name):
                mp3 = silent_mp3(os.path.join(self.s.tmp, name + ".mp3"), header, frame_bytes, frames)
                wave = self.wrapped(name, mp3)
                with open(wave, "rb") as f:
                    data = f.read()
                tag, wave_channels, wave_rate = struct.unpack_from("<HHI", data, 20)
                self.assertEqual((data[:4], data[8:12], tag, wave_channels, wave_rate),
                                 (b"RIFF", b"WAVE", 0x55, channels, rate))
                self.assertEqual(len(data), 70 + frames * frame_bytes)

                r = self.s.wine(self.probe, self.s.windows_path(wave))
                line = r.stdout.strip()
                fields = dict(item.split("=") for item in line.split())
                self.assertEqual(fields.get("open"), "0", f"acmStreamOpen: {line} {r.stderr[-500:]}")
                self.assertEqual(fields.get("convert"), "0", line)
                self.assertEqual(fields.get("used"), str(frames * frame_bytes), line)
                # Decoded: PCM of 16-bit samples for (nearly) every frame; the decoder may hold
                # back a frame or two of delay at the start.
                pcm = int(fields["pcm"])
                whole = frames * samples * channels * 2
                self.assertGreaterEqual(pcm, whole - 2 * samples * channels * 2, line)
                self.assertLessEqual(pcm, whole, line)
                self.assertEqual(r.returncode, 0, line)

    def test_the_probe_says_no_to_a_format_the_converter_does_not_decode(self):
        # The same frames, said to be at a rate no MPEG audio has: the converter refuses to open.
        mp3 = silent_mp3(os.path.join(self.s.tmp, "odd.mp3"), (0xFF, 0xFB, 0x90, 0x44), 417, 4)
        wave = self.wrapped("odd", mp3)
        with open(wave, "r+b") as f:
            f.seek(24)
            f.write(struct.pack("<I", 12345))
        r = self.s.wine(self.probe, self.s.windows_path(wave))
        self.assertIn("rate=12345 open=", r.stdout)
        self.assertNotIn("open=0 ", r.stdout)
        self.assertEqual(r.returncode, 1, r.stdout)
