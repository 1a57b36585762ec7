#pragma once
// The sound a screensaver carries. The engine writes it to a file and hands it to the system's
// player (sndPlaySound), which plays a RIFF WAVE file whose format one of the system's installed
// audio codecs decodes. picpack takes a WAVE file, checked and stored as it is, or an MP3, whose
// MPEG audio frames it stores unchanged inside a WAVE file of format MPEG layer 3 (0x0055): every
// Windows since XP ships a decoder for that format.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What a playable WAVE file says about its samples.
struct WaveFormat {
  uint16_t formatTag = 0;  // the fmt chunk's tag; for WAVE_FORMAT_EXTENSIBLE its subformat's
  uint16_t channels = 0;
  uint32_t sampleRate = 0;
  uint32_t bytesPerSecond = 0;
  uint16_t bitsPerSample = 0;
  uint32_t dataBytes = 0;
  uint64_t dataOffset = 0;  // where the data chunk's samples start in the file
};

// Checks that `wave` is a WAVE file the system's player plays: RIFF/WAVE, a fmt chunk of sane
// size and fields, then a data chunk with samples, every chunk within the file, and a format tag
// of a codec every Windows installs (PCM, IEEE float, MS ADPCM, IMA ADPCM, A-law, mu-law,
// GSM 6.10, MPEG layer 3, or WAVE_FORMAT_EXTENSIBLE with a PCM or float subformat). The chunks
// are looked for within the RIFF chunk, as its size says, up to the end of the file: a RIFF size
// larger than the file is tolerated, as the system's player tolerates it. Throws AppError
// saying what is wrong.
WaveFormat CheckPlayableWave(const std::vector<uint8_t>& wave);

// A short description of a playable WAVE's format: "PCM, 1 channel, 8000 Hz, 8 bits".
std::string DescribeWaveFormat(const WaveFormat& format);

// What a sound as a package carries it (a WAVE file) is, for people: its kind and how long it
// plays, "MP3, 0:24" for MPEG layer 3 frames (their duration counted from the frames),
// "WAVE PCM, 1:05" (from the data's length and the format's bytes per second) for the others;
// an hour or more as "1:02:05". Throws AppError for a sound the system's player cannot play.
std::string SoundSummary(const std::vector<uint8_t>& wave);

// One MPEG audio frame header (MPEG-1, 2 or 2.5, layer III).
struct Mp3FrameHeader {
  int version = 0;        // 10 for MPEG-1, 20 for MPEG-2, 25 for MPEG-2.5
  int bitrate = 0;        // kbit/s
  int sampleRate = 0;     // Hz
  int channels = 0;       // 1 or 2
  bool padding = false;
  size_t frameBytes = 0;  // the whole frame, header and padding included
  int samples = 0;        // per channel: 1152 for MPEG-1, 576 for MPEG-2 and 2.5
};

// The layer III frame header in the 4 bytes at `bytes`; false for anything else (no sync, a
// reserved field, a free-format or invalid bitrate, layer I or II).
bool ParseMp3FrameHeader(const uint8_t* bytes, Mp3FrameHeader& header);

// The MPEG audio frames of an MP3 file: every whole frame, in order, without an ID3v2 tag in
// front, ID3v1 or APEv2 tags at the end, or anything between frames.
struct Mp3Audio {
  Mp3FrameHeader first;
  std::vector<uint8_t> frames;
  uint64_t frameCount = 0;
};
// Throws AppError when the bytes hold no confirmed layer III frame.
Mp3Audio FindMp3Audio(const std::vector<uint8_t>& mp3);

// A WAVE file around the frames: an MPEGLAYER3WAVEFORMAT fmt chunk with the first frame's
// channels, rate and bitrate, a fact chunk with the sample count, and the frames as data.
std::vector<uint8_t> WrapMp3AsWave(const Mp3Audio& audio);

// The sound as a package carries it: a playable WAVE file as it is, an MP3 wrapped as WAVE.
// Anything else throws AppError naming `name` and the kinds accepted.
std::vector<uint8_t> SoundForPackage(const std::vector<uint8_t>& bytes, const std::string& name);
