// picpack's sounds: MPEG audio frame headers, MP3 files found frame by frame and wrapped as WAVE,
// WAVE files checked the way the system's player reads them, sounds through build and inspect,
// and the summary of a show's music.
#include "PicpackTestSupport.h"
#include "ShowDocument.h"
#include "Sound.h"

#include <base/AppError.h>
#include <package/Settings.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

using Bytes = std::vector<uint8_t>;

// Appends the parts in the order given, with nothing between them, so offsets in the result are
// plain sums of the parts' lengths.
Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}
// Takes the characters without a closing zero, as chunk names and tag markers are stored.
Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }
// Low byte first, as RIFF stores numbers: 0x55 0x00 reads as 0x0055. at() throws past the end, so
// a wave that is too short fails the test instead of being read beyond its bytes.
uint16_t U16(const Bytes& b, size_t at) { return static_cast<uint16_t>(b.at(at) | b.at(at + 1) << 8); }
// The upper half is widened to 32 unsigned bits before the shift; as a plain int, a value of
// 0x8000 or more would run into the sign bit.
uint32_t U32(const Bytes& b, size_t at) { return U16(b, at) | uint32_t{U16(b, at + 2)} << 16; }

// A silent layer III frame of `length` bytes: the header, then side information and main data all
// zero; `mark` in its last byte (ancillary data, which a decoder skips) tells frames apart.
Bytes Frame(const Bytes& header, size_t length, uint8_t mark = 0) {
  // The length must be greater than the header's four bytes, or the mark would overwrite the
  // header. It need not match the length the header announces, and several cases use that to make
  // cut or false frames.
  Bytes frame(length, 0);
  std::copy(header.begin(), header.end(), frame.begin());
  frame.back() = mark;
  return frame;
}

// Headers with what the standard's tables give for them.
const Bytes Mpeg1At44k = {0xFF, 0xFB, 0x90, 0x44};        // 128 kbit/s, joint stereo: 417 bytes
// A layer III frame of MPEG-1 is 144 * bitrate / sample rate bytes, rounded down: 144 * 128000 /
// 44100 = 417.96, so 417. Bit 1 of the third byte, 0x92 against 0x90, adds the one byte of
// padding.
const Bytes Mpeg1At44kPadded = {0xFF, 0xFB, 0x92, 0x44};  // the same with the padding byte: 418
// 144 * 128000 / 48000 is exactly 384, so a stream at this rate needs no padding. The two top bits
// of the last byte, both set in 0xC4, mean mono.
const Bytes Mpeg1MonoAt48k = {0xFF, 0xFB, 0x94, 0xC4};    // 128 kbit/s, mono: 384
// MPEG-2 and 2.5 frames hold half the samples, so the factor is 72 instead of 144: 72 * 64000 /
// 22050 = 208.98, so 208.
const Bytes Mpeg2MonoAt22k = {0xFF, 0xF3, 0x80, 0xC4};    // 64 kbit/s, mono: 208
const Bytes Mpeg2At16k = {0xFF, 0xF3, 0x48, 0x04};        // 32 kbit/s, stereo: 144
const Bytes Mpeg25MonoAt8k = {0xFF, 0xE3, 0x18, 0xC0};    // 8 kbit/s, mono: 72
const Bytes Mpeg25At11k = {0xFF, 0xE3, 0x40, 0x44};       // 32 kbit/s, joint stereo: 208
const Bytes LayerTwo = {0xFF, 0xFD, 0x90, 0x44};          // MPEG-1 layer II, 128 kbit/s: 417
const Bytes LayerOne = {0xFF, 0xFF, 0x90, 0x44};          // MPEG-1 layer I, 128 kbit/s: 136

TEST(Mp3FrameHeaderTest, LayerThreeHeadersOfEveryVersionGiveTheirFields) {
  struct Case {
    Bytes header;
    // The version is written as ten times the MPEG number: 10, 20 and 25 for MPEG-1, 2 and 2.5.
    int version, bitrate, sampleRate, channels;
    bool padding;
    // The length includes the padding byte: the 160 kbit/s row at 24000 Hz gives 72 * 160000 /
    // 24000 = 480, plus 1.
    size_t frameBytes;
    int samples;
  };
  const Case cases[] = {
      {Mpeg1At44k, 10, 128, 44100, 2, false, 417, 1152},
      {Mpeg1At44kPadded, 10, 128, 44100, 2, true, 418, 1152},
      {{0xFF, 0xFA, 0xE0, 0x00}, 10, 320, 44100, 2, false, 1044, 1152},  // with CRC, stereo
      {Mpeg1MonoAt48k, 10, 128, 48000, 1, false, 384, 1152},
      {{0xFF, 0xFB, 0x18, 0xC0}, 10, 32, 32000, 1, false, 144, 1152},
      {Mpeg2MonoAt22k, 20, 64, 22050, 1, false, 208, 576},
      {Mpeg2At16k, 20, 32, 16000, 2, false, 144, 576},
      {{0xFF, 0xF3, 0xE6, 0x84}, 20, 160, 24000, 2, true, 481, 576},  // dual channel
      {Mpeg25MonoAt8k, 25, 8, 8000, 1, false, 72, 576},
      {Mpeg25At11k, 25, 32, 11025, 2, false, 208, 576},
      {{0xFF, 0xE3, 0x54, 0xC0}, 25, 40, 12000, 1, false, 240, 576},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.header));
    Mp3FrameHeader header;
    // The parser gets a bare pointer and no length, and each vector holds just four bytes, so it
    // must not read further. The check is an ASSERT because the fields mean nothing after a failed
    // parse.
    ASSERT_TRUE(ParseMp3FrameHeader(c.header.data(), header));
    EXPECT_EQ(header.version, c.version);
    EXPECT_EQ(header.bitrate, c.bitrate);
    EXPECT_EQ(header.sampleRate, c.sampleRate);
    EXPECT_EQ(header.channels, c.channels);
    EXPECT_EQ(header.padding, c.padding);
    EXPECT_EQ(header.frameBytes, c.frameBytes);
    EXPECT_EQ(header.samples, c.samples);
  }
}

TEST(Mp3FrameHeaderTest, OtherHeadersAreNone) {
  // Apart from the "ID3" row, each of these is the valid header FF FB 90 44 with a single field
  // changed, so a refusal can be put down to that field.
  const Bytes headers[] = {
      LayerTwo, LayerOne,
      {0xFF, 0xF9, 0x90, 0x44},  // layer bits 00: reserved
      {0xFF, 0xEB, 0x90, 0x44},  // version bits 01: reserved
      {0xFF, 0xFB, 0x00, 0x44},  // free format
      {0xFF, 0xFB, 0xF0, 0x44},  // bitrate index 15
      {0xFF, 0xFB, 0x9C, 0x44},  // sample rate index 3
      {0xFF, 0xFB, 0x90, 0x46},  // emphasis 10: reserved
      {0xFF, 0xDB, 0x90, 0x44},  // 10 sync bits only
      {0x49, 0x44, 0x33, 0x04},  // "ID3"
  };
  for (const Bytes& bytes : headers) {
    Mp3FrameHeader header;
    EXPECT_FALSE(ParseMp3FrameHeader(bytes.data(), header)) << testing::PrintToString(bytes);
  }
}

// Pseudo-random bytes, the same every run.
Bytes NoiseBytes(size_t count, uint32_t seed) {
  Bytes bytes(count);
  for (uint8_t& b : bytes) {
    // A linear congruential generator that relies on unsigned arithmetic wrapping at 32 bits. The
    // top byte is taken because the low bits of such a generator repeat after short periods.
    // Another seed or count gives other bytes, which could hold a frame by chance and upset the
    // RandomBytes case.
    seed = seed * 1664525u + 1013904223u;
    b = static_cast<uint8_t>(seed >> 24);
  }
  return bytes;
}

TEST(Mp3WaveTest, FramesAreFoundBetweenTagsAndJunkAndWrappedUnchanged) {
  // The marks 1, 2 and 3 make a lost, repeated or reordered frame visible. The look-alikes inside
  // the tags carry 9 where they have a mark, so a frame taken from there differs from the song's.
  const Bytes song = Join({Frame(Mpeg1At44k, 417, 1), Frame(Mpeg1At44kPadded, 418, 2), Frame(Mpeg1At44k, 417, 3)});
  // An ID3v2.4 tag: "ID3", version 4.0, flags, its size in 7-bit bytes; what it holds looks like
  // two frames in a row, as embedded data can.
  const Bytes tagBody = Join({Frame(Mpeg1At44k, 417, 9), Frame(Mpeg1At44k, 417, 9)});
  auto id3v2 = [&](uint8_t flags) {
    // Each size byte carries seven bits, and the two low ones are enough here: the body is 834
    // bytes, stored as 6 and 66, since 6 * 128 + 66 = 834.
    Bytes size = {0, 0, static_cast<uint8_t>(tagBody.size() >> 7), static_cast<uint8_t>(tagBody.size() & 0x7F)};
    Bytes tag = Join({Text("ID3"), {4, 0, flags}, size, tagBody});
    // Flag 0x10 announces a footer, ten bytes that the size field does not count. A reader that
    // skipped only the header and the size would stop ten bytes before the song.
    if (flags & 0x10) tag = Join({tag, Text("3DI"), {4, 0, flags}, size});
    return tag;
  };
  // 3 + 125 bytes make the fixed 128 of an ID3v1 tag. What follows "TAG" starts like a frame, but
  // the file ends before the 417 bytes it announces.
  const Bytes id3v1 = Join({Text("TAG"), Frame(Mpeg1At44k, 125, 9)});
  // APEv2 with header and footer: "APETAGEX", version 2000, size of items and footer, item
  // count, flags (bit 31: a header is present), 8 reserved bytes.
  auto apeField = [](uint32_t flags) {
    // The field is 32 bytes long. Its size entry counts the footer (32) and the one item (20) but
    // not the header. Just the top byte of the flags is written, as the others are zero in both
    // uses.
    return Join({Text("APETAGEX"), {0xD0, 0x07, 0, 0}, {32 + 20, 0, 0, 0}, {1, 0, 0, 0},
                 {0, 0, 0, static_cast<uint8_t>(flags >> 24)}, Bytes(8, 0)});
  };
  // One item: value size, item flags, key "Song", value (what looks like a frame header).
  const Bytes apeItem = Join({{7, 0, 0, 0}, Bytes(4, 0), Text("Song"), {0}, Frame(Mpeg1At44k, 7, 0)});
  // Header, item, footer: 32 + 20 + 32 = 84 bytes. The two flag values differ in bit 29, which
  // marks the first field as the header.
  const Bytes ape = Join({apeField(0xA0000000), apeItem, apeField(0x80000000)});
  // A valid header at offset 2 whose frame would end at 419. The song starts at 52, so that point
  // lies among the zeros of its first frame; no header is found there, and the candidate has to be
  // dropped.
  const Bytes falseSync = Join({{0x00, 0x12}, Frame(Mpeg1At44k, 50, 0x34)});

  struct Case {
    const char* name;
    // The file is the input and frames is the audio expected out of it, byte for byte. An empty
    // frames means that FindMp3Audio must throw.
    Bytes file, frames;
    uint16_t channels;
    uint32_t sampleRate, bytesPerSecond;
    // The length of a frame without padding, so 417 for the song even though its second frame has
    // 418 bytes.
    uint16_t blockSize;
    // The flag follows from the bitrate and sample rate, not from the frames present: 2 where the
    // frame length comes out whole, as with 384 bytes at 48000 Hz, and 0 where it has a fraction
    // and some frames need padding. Samples are counted per channel, frames times 1152 or 576.
    uint32_t paddingFlags, samples;
  };
  const Case cases[] = {
      {"Mpeg1JointStereo44k", song, song, 2, 44100, 16000, 417, 0, 3 * 1152},
      {"Mpeg1Mono48k", Join({Frame(Mpeg1MonoAt48k, 384, 1), Frame(Mpeg1MonoAt48k, 384, 2)}),
       Join({Frame(Mpeg1MonoAt48k, 384, 1), Frame(Mpeg1MonoAt48k, 384, 2)}), 1, 48000, 16000, 384, 2, 2 * 1152},
      {"Mpeg2Mono22k", Join({Frame(Mpeg2MonoAt22k, 208, 1), Frame(Mpeg2MonoAt22k, 208, 2), Frame(Mpeg2MonoAt22k, 208, 3)}),
       Join({Frame(Mpeg2MonoAt22k, 208, 1), Frame(Mpeg2MonoAt22k, 208, 2), Frame(Mpeg2MonoAt22k, 208, 3)}),
       1, 22050, 8000, 208, 0, 3 * 576},
      {"Mpeg2Stereo16k", Join({Frame(Mpeg2At16k, 144, 1), Frame(Mpeg2At16k, 144, 2)}),
       Join({Frame(Mpeg2At16k, 144, 1), Frame(Mpeg2At16k, 144, 2)}), 2, 16000, 4000, 144, 2, 2 * 576},
      {"Mpeg25Mono8k", Join({Frame(Mpeg25MonoAt8k, 72, 1), Frame(Mpeg25MonoAt8k, 72, 2)}),
       Join({Frame(Mpeg25MonoAt8k, 72, 1), Frame(Mpeg25MonoAt8k, 72, 2)}), 1, 8000, 1000, 72, 2, 2 * 576},
      {"Mpeg25JointStereo11k", Join({Frame(Mpeg25At11k, 208, 1), Frame(Mpeg25At11k, 208, 2)}),
       Join({Frame(Mpeg25At11k, 208, 1), Frame(Mpeg25At11k, 208, 2)}), 2, 11025, 4000, 208, 0, 2 * 576},
      {"OneWholeFrame", Frame(Mpeg1At44k, 417, 1), Frame(Mpeg1At44k, 417, 1), 2, 44100, 16000, 417, 0, 1152},
      {"Id3v2InFront", Join({id3v2(0), song}), song, 2, 44100, 16000, 417, 0, 3 * 1152},
      {"Id3v2WithFooterInFront", Join({id3v2(0x10), song}), song, 2, 44100, 16000, 417, 0, 3 * 1152},
      {"Id3v1AtTheEnd", Join({song, id3v1}), song, 2, 44100, 16000, 417, 0, 3 * 1152},
      {"Apev2AndId3v1AtTheEnd", Join({id3v2(0), song, ape, id3v1}), song, 2, 44100, 16000, 417, 0, 3 * 1152},
      {"FalseSyncInFront", Join({falseSync, song}), song, 2, 44100, 16000, 417, 0, 3 * 1152},
      {"LastFrameCutShort", Join({song, Frame(Mpeg1At44k, 100, 4)}), song, 2, 44100, 16000, 417, 0, 3 * 1152},
      {"JunkBetweenFrames", Join({Frame(Mpeg1At44k, 417, 1), Frame(Mpeg1At44kPadded, 418, 2), Text("junk!!"),
                                  Frame(Mpeg1At44k, 417, 3)}), song, 2, 44100, 16000, 417, 0, 3 * 1152},
      // The first frame counts only when a frame follows it.
      {"JunkAfterTheFirstFrame", Join({Frame(Mpeg1At44k, 417, 1), Text("junk!!"), song}), song,
       2, 44100, 16000, 417, 0, 3 * 1152},
      // Not MP3s: no frames is an empty `frames`.
      {"FirstFrameCutShort", Bytes(song.begin(), song.begin() + 300), {}, 0, 0, 0, 0, 0, 0},
      {"Id3v2TagOnly", id3v2(0), {}, 0, 0, 0, 0, 0, 0},
      {"LayerII", Join({Frame(LayerTwo, 417, 1), Frame(LayerTwo, 417, 2), Frame(LayerTwo, 417, 3)}), {}, 0, 0, 0, 0, 0, 0},
      {"LayerI", Join({Frame(LayerOne, 136, 1), Frame(LayerOne, 136, 2), Frame(LayerOne, 136, 3)}), {}, 0, 0, 0, 0, 0, 0},
      {"RandomBytes", NoiseBytes(20000, 7), {}, 0, 0, 0, 0, 0, 0},
      {"Empty", {}, {}, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.frames.empty()) {
      EXPECT_THROW(FindMp3Audio(c.file), AppError);
      continue;
    }
    Mp3Audio audio = FindMp3Audio(c.file);
    EXPECT_EQ(audio.frames, c.frames);
    const Bytes wave = WrapMp3AsWave(audio);
    // The 70 bytes in front are 12 for RIFF and WAVE, 8 + 30 for the format chunk, 8 + 4 for the
    // fact chunk and 8 for the data chunk's header. An odd amount of audio gets a pad byte: one
    // frame of 417 makes 70 + 417 + 1 = 488.
    ASSERT_EQ(wave.size(), 70 + c.frames.size() + (c.frames.size() & 1));
    EXPECT_EQ(Bytes(wave.begin(), wave.begin() + 4), Text("RIFF"));
    // The RIFF size leaves out its own first eight bytes but does count the pad byte.
    EXPECT_EQ(U32(wave, 4), wave.size() - 8);
    EXPECT_EQ(Bytes(wave.begin() + 8, wave.begin() + 16), Text("WAVEfmt "));
    // 18 bytes of WAVEFORMATEX and the 12 extra bytes that cbSize announces below.
    EXPECT_EQ(U32(wave, 16), 30u);
    EXPECT_EQ(U16(wave, 20), 0x0055);  // MPEG layer 3
    EXPECT_EQ(U16(wave, 22), c.channels);
    EXPECT_EQ(U32(wave, 24), c.sampleRate);
    EXPECT_EQ(U32(wave, 28), c.bytesPerSecond);
    EXPECT_EQ(U16(wave, 32), 1);   // nBlockAlign
    EXPECT_EQ(U16(wave, 34), 0);   // wBitsPerSample
    EXPECT_EQ(U16(wave, 36), 12);  // cbSize
    EXPECT_EQ(U16(wave, 38), 1);   // wID: MPEGLAYER3_ID_MPEG
    EXPECT_EQ(U32(wave, 40), c.paddingFlags);
    EXPECT_EQ(U16(wave, 44), c.blockSize);
    EXPECT_EQ(U16(wave, 46), 1);     // nFramesPerBlock
    EXPECT_EQ(U16(wave, 48), 1393);  // nCodecDelay
    EXPECT_EQ(Bytes(wave.begin() + 50, wave.begin() + 54), Text("fact"));
    EXPECT_EQ(U32(wave, 54), 4u);
    // The true sample count, 3 * 1152 = 3456 for the song. It gives a duration without relying on
    // the nominal byte rate.
    EXPECT_EQ(U32(wave, 58), c.samples);
    EXPECT_EQ(Bytes(wave.begin() + 62, wave.begin() + 66), Text("data"));
    // The size here is that of the audio alone: for 417 bytes it says 417, though 418 follow with
    // the pad byte.
    EXPECT_EQ(U32(wave, 66), c.frames.size());
    EXPECT_TRUE(std::equal(c.frames.begin(), c.frames.end(), wave.begin() + 70));
    // The wrapped file passes the same check as any WAVE file.
    WaveFormat format = CheckPlayableWave(wave);
    // The kbit/s are worked back from the byte rate: 16000 * 8 / 1000 = 128.
    EXPECT_EQ(DescribeWaveFormat(format), (c.channels == 1 ? "MPEG layer 3, 1 channel, " : "MPEG layer 3, 2 channels, ") +
                                              std::to_string(c.sampleRate) + " Hz, " +
                                              std::to_string(c.bytesPerSecond * 8 / 1000) + " kbit/s");
  }
}

// A format chunk: WAVEFORMATEX, with cbSize and the extra bytes for any format but PCM.
Bytes Fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint32_t bytesPerSecond, uint16_t blockAlign,
          uint16_t bits, const Bytes& extra = {}) {
  Bytes body;
  // The fields go in by hand, low byte first, in the order WAVEFORMATEX has them: two of 16 bits,
  // two of 32, then two of 16 again. A rate of 44100 becomes 44 AC 00 00.
  for (uint32_t value : {uint32_t{tag}, uint32_t{channels}}) body.insert(body.end(), {uint8_t(value), uint8_t(value >> 8)});
  for (uint32_t value : {rate, bytesPerSecond}) {
    body.insert(body.end(), {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)});
  }
  for (uint32_t value : {uint32_t{blockAlign}, uint32_t{bits}}) body.insert(body.end(), {uint8_t(value), uint8_t(value >> 8)});
  // PCM, tag 1, ends after 16 bytes and any extra bytes passed for it are dropped. Other tags get
  // cbSize even when there are no extra bytes, which makes at least 18.
  if (tag != 1) {
    body.insert(body.end(), {uint8_t(extra.size()), uint8_t(extra.size() >> 8)});
    body.insert(body.end(), extra.begin(), extra.end());
  }
  return RiffChunk("fmt ", body);
}

TEST(WaveCheckTest, WaveFilesAreCheckedAsThePlayerReadsThem) {
  const Bytes data = RiffChunk("data", Bytes(100, 0x80));
  const Bytes pcm = Fmt(1, 1, 8000, 8000, 1, 8);
  const Bytes list = RiffChunk("LIST", {'I', 'N', 'F'});  // odd size: a pad byte follows
  // WAVE_FORMAT_EXTENSIBLE: valid bits, channel mask, then the subformat GUID.
  auto extensible = [](uint8_t subformat) {
    // The 22 extra bytes are 2 of valid bits, 4 of channel mask and 16 of GUID. The GUID begins
    // with an ordinary format tag, so 1 stands for PCM, and the test needs to vary just that byte.
    return Fmt(0xFFFE, 2, 48000, 192000, 4, 16, {16, 0, 3, 0, 0, 0, subformat, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0,
                                                 0xAA, 0, 0x38, 0x9B, 0x71});
  };
  // Takes the wave by value, so the shared one stays as it was, and overwrites the size at offset
  // 4 without touching the length of the file.
  auto withRiffSize = [](Bytes wave, uint32_t size) {
    std::memcpy(&wave[4], &size, 4);
    return wave;
  };
  // The sizes written in the headers stay as they were, as in a file whose copying was broken off.
  auto cut = [](Bytes wave, size_t size) {
    wave.resize(size);
    return wave;
  };
  // An MS ADPCM format whose cbSize (32) claims more than the chunk's 4 extra bytes.
  const Bytes adpcm = Fmt(2, 1, 22050, 11100, 512, 4, Bytes(32, 0));
  // Skips the chunk's 8-byte header, then keeps the 18 bytes of fields and 4 of the 32 extra ones.
  // The case below wraps these 22 bytes in a new chunk with a correct size, so the false claim
  // lies in cbSize alone.
  const Bytes claimsMore(adpcm.begin() + 8, adpcm.begin() + 8 + 18 + 4);
  struct Case {
    const char* name;
    Bytes wave;
    // For a wave that must be refused, a piece of the message expected, not the whole text.
    const char* error;  // nullptr: playable
  };
  // Offsets behind the cut cases: RIFF and WAVE take 12 bytes, the PCM format chunk 24 and the
  // padded LIST chunk 12. The odd data without its pad byte ends at 12 + 24 + 8 + 7 = 51. Cutting
  // at 80 leaves 36 of the 100 data bytes. Cutting at 46 leaves 2 of the 3 LIST bytes. The RIFF
  // size 4 + 24 + 20 covers "WAVE", the format chunk and the first 20 bytes of the data chunk.
  const Case cases[] = {
      {"Pcm8BitMono", SilentPcmWave(100), nullptr},
      {"Pcm16BitStereo", RiffWave({Fmt(1, 2, 44100, 176400, 4, 16), data}), nullptr},
      {"IeeeFloat", RiffWave({Fmt(3, 1, 48000, 192000, 4, 32), data}), nullptr},
      {"MuLaw", RiffWave({Fmt(7, 1, 8000, 8000, 1, 8), data}), nullptr},
      {"ImaAdpcm", RiffWave({Fmt(0x11, 1, 22050, 11100, 512, 4, {0xF9, 0x03}), data}), nullptr},
      {"Gsm610", RiffWave({Fmt(0x31, 1, 8000, 1625, 65, 0, {0x40, 0x01}), data}), nullptr},
      {"ExtensiblePcm", RiffWave({extensible(1), data}), nullptr},
      {"OddChunkPadded", RiffWave({list, pcm, list, data}), nullptr},
      {"OddDataWithoutItsPadByteAtTheEnd", cut(RiffWave({pcm, RiffChunk("data", Bytes(7, 0x80))}), 51), nullptr},
      {"RiffSizeLargerThanTheFile", withRiffSize(SilentPcmWave(100), 0xFFFFFFF0), nullptr},
      {"RiffSizeEndsBeforeTheData", withRiffSize(RiffWave({pcm, data}), 4 + 24 + 20),
       "its 'data' chunk (100 bytes) reaches past the end of the RIFF chunk"},
      {"DataCutShort", cut(RiffWave({pcm, data}), 80), "its 'data' chunk (100 bytes) reaches past the end of the file"},
      {"FmtCutShort", cut(RiffWave({list, pcm, data}), 40), "its 'fmt ' chunk (16 bytes) reaches past the end of the file"},
      {"ListCutShort", cut(RiffWave({pcm, list, data}), 46), "its 'LIST' chunk (3 bytes) reaches past the end of the file"},
      {"NoFmt", RiffWave({list, data}), "its data chunk comes before any fmt chunk"},
      {"NoChunks", RiffWave({list}), "it has no fmt chunk"},
      {"NoData", RiffWave({pcm, list}), "it has no data chunk"},
      {"EmptyData", RiffWave({pcm, RiffChunk("data", {})}), "its data chunk holds no sound"},
      {"UnknownFormatTag", RiffWave({Fmt(0x0092, 2, 48000, 24000, 1536, 0), data}), "its format tag 0x0092 is not one"},
      {"MpegLayer2Tag", RiffWave({Fmt(0x0050, 2, 44100, 24000, 1, 0, Bytes(22, 0)), data}), "its format tag 0x0050"},
      {"ExtensibleOtherSubformat", RiffWave({extensible(0x92), data}), "subformat is not PCM or IEEE float"},
      {"ShortFmt", RiffWave({RiffChunk("fmt ", Bytes(pcm.begin() + 8, pcm.begin() + 22)), data}), "its fmt chunk is 14 bytes, too short"},
      {"ExtraBytesPastTheChunk", RiffWave({RiffChunk("fmt ", claimsMore), data}), "reach past the chunk"},
      {"PcmBlockAlignWrong", RiffWave({Fmt(1, 2, 44100, 176400, 2, 16), data}), "fields do not fit together"},
      {"PcmTwelveBits", RiffWave({Fmt(1, 1, 44100, 88200, 2, 12), data}), "fields do not fit together"},
      {"NoChannels", RiffWave({Fmt(1, 0, 8000, 8000, 1, 8), data}), "fields do not fit together"},
      {"Mp3WithoutItsFields", RiffWave({Fmt(0x55, 2, 44100, 16000, 1, 0), data}), "MPEGLAYER3WAVEFORMAT"},
      {"NotWave", Join({Text("RIFF"), {4, 0, 0, 0}, Text("AVI ")}), "it is not a RIFF WAVE file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.error) {
      EXPECT_NO_THROW(CheckPlayableWave(c.wave));
      continue;
    }
    // A try block in place of EXPECT_THROW, because the text of the error has to be looked at too.
    try {
      CheckPlayableWave(c.wave);
      // Reached just when no exception came; without it a bad wave that is accepted would pass the
      // test unnoticed.
      ADD_FAILURE() << "taken as playable";
    } catch (const AppError& error) {
      EXPECT_NE(std::string(error.what()).find(c.error), std::string::npos) << error.what();
    }
  }
}

// Sounds through picpack build and inspect.
class SoundBuildTest : public testing::Test {
 protected:
  // GoogleTest makes a new fixture for each test, so each starts with its own engine and a show
  // folder of one picture.
  void SetUp() override {
    engine = WriteTestEngine(scratch).u8string();
    WriteTestFile(scratch / "Show/a.jpg", EncodeTestJpeg(MakePixels(32, 16, Quarters)));
  }
  int Build(const std::string& name, const Bytes& sound, std::string* err = nullptr) {
    // The sound is written under the given name because that name turns up again in the error
    // messages and the show's settings. The result goes beside it with ".scr" added, so Song.mp3
    // becomes Song.mp3.scr. Returns the exit code, 0 for success.
    WriteTestFile(scratch / name, sound);
    return RunBuild({"-e", engine, "-o", Out(name + ".scr"), "-q", "--sound", Out(name), Out("Show")}, err);
  }
  // In C++17 u8string gives a std::string; from C++20 on it gives a std::u8string, and this would
  // no longer compile.
  std::string Out(const std::string& name) const { return (scratch / name).u8string(); }

  ScratchFolder scratch;
  std::string engine;
};

TEST_F(SoundBuildTest, AnMp3IsCarriedAsAWaveAroundItsFramesThatInspectPasses) {
  const Bytes frames = Join({Frame(Mpeg1At44k, 417, 1), Frame(Mpeg1At44kPadded, 418, 2)});
  // A minimal ID3v2.3 tag: ten bytes of header with the size 4, then four bytes of content. None
  // of these 14 bytes may reach the show.
  const Bytes tag = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 4, 'x', 'x', 'x', 'x'};
  ASSERT_EQ(Build("Song.mp3", Join({tag, frames})), 0);
  WrittenShow show = ReadShow(scratch / "Song.mp3.scr");
  // The frames are 417 + 418 = 835 bytes, an odd number, so the sound is 70 + 835 + 1 = 906 bytes.
  // The inspect report below must name the same figure.
  ASSERT_EQ(show.sound.size(), 70 + frames.size() + 1);  // and a pad byte
  EXPECT_EQ(U16(show.sound, 20), 0x0055);
  EXPECT_TRUE(std::equal(frames.begin(), frames.end(), show.sound.begin() + 70));
  // The settings keep the name of the file that was given, although what is stored is a WAVE.
  EXPECT_EQ(IniFile(show.settings).ReadString("GLOBALSET", "SOUND", ""), "Song.mp3");

  std::string report;
  EXPECT_EQ(RunInspect(Out("Song.mp3.scr"), report), 0) << report;
  EXPECT_NE(report.find("Sound: 906 bytes, RIFF WAVE, MPEG layer 3, 2 channels, 44100 Hz, 128 kbit/s"), std::string::npos)
      << report;
  EXPECT_NE(report.find("No problems"), std::string::npos) << report;

  // A WAVE file is carried byte for byte.
  const Bytes wave = RiffWave({Fmt(1, 2, 44100, 176400, 4, 16), RiffChunk("LIST", {'x'}),
                               RiffChunk("data", Bytes(400, 0))});
  ASSERT_EQ(Build("Chime.wav", wave), 0);
  // The LIST chunk of one byte, with its pad byte, is there for this comparison: a WAVE put
  // together anew from its format and data alone would lose it.
  EXPECT_EQ(ReadShow(scratch / "Chime.wav.scr").sound, wave);
}

TEST_F(SoundBuildTest, ASoundThePlayerCannotPlayFailsTheBuildWithTheReason) {
  const struct {
    const char* name;
    // The bytes decide, not the extension: the empty file is refused although its name ends in
    // .mp3.
    Bytes sound;
    const char* message;
  } cases[] = {
      {"notes.txt", Text("la la la\n"), "notes.txt is not a sound picpack can carry: give a WAVE file (RIFF/WAVE) or an MP3"},
      {"empty.mp3", {}, "empty.mp3 is not a sound picpack can carry"},
      {"song.mp2", Join({Frame(LayerTwo, 417), Frame(LayerTwo, 417)}), "song.mp2 is not a sound picpack can carry"},
      {"silent.wav", RiffWave({Fmt(1, 1, 8000, 8000, 1, 8)}),
       "silent.wav is a WAVE file the system's player cannot play: it has no data chunk"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string err;
    EXPECT_EQ(Build(c.name, c.sound, &err), 1);
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    // The first line break must also be the last character, so the user gets one line with the
    // reason and nothing after it.
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
    // A refused sound must leave no show behind that could be mistaken for a finished one.
    EXPECT_FALSE(fs::exists(scratch / (std::string(c.name) + ".scr")));
  }
}

TEST_F(SoundBuildTest, InspectCountsASoundThePlayerCannotPlayAsAProblem) {
  // The show is built with a good sound and changed afterwards, as the build itself refuses one
  // the player cannot play.
  ASSERT_EQ(Build("Chime.wav", SilentPcmWave(100)), 0);
  Bytes file = ReadTestFile(scratch / "Chime.wav.scr");
  const Bytes fmt = Text("WAVEfmt ");
  auto at = std::search(file.begin(), file.end(), fmt.begin(), fmt.end());
  ASSERT_NE(at, file.end());
  // After the eight characters of "WAVEfmt " come four bytes of chunk size, so offset 12 is the
  // low byte of the format tag. It goes from 1 to 0x92, and the tag reads 0x0092.
  at[12] = 0x92;  // the format tag
  WriteTestFile(scratch / "Chime.wav.scr", file);
  std::string report;
  EXPECT_EQ(RunInspect(Out("Chime.wav.scr"), report), 1) << report;
  // 44 bytes of headers and 100 of sound. The line has to end after "RIFF WAVE", with no format
  // described, since the check failed.
  EXPECT_NE(report.find("Sound: 144 bytes, RIFF WAVE\n"), std::string::npos) << report;
  EXPECT_NE(report.find("sound: \"the system's player cannot play it: its format tag 0x0092 is not one"),
            std::string::npos) << report;
}

// `seconds` of silent MP3 frames (MPEG-1 at 44.1 kHz, 1152 samples a frame), rounded up.
Bytes SilentMp3(double seconds) {
  Bytes mp3;
  // A frame is added as long as its start lies before the end asked for. For 24 seconds, 1058400
  // samples / 1152 = 918.75, which makes 919 frames lasting 24.007 seconds.
  for (int frame = 0; frame * 1152 < seconds * 44100; ++frame) {
    const Bytes one = Frame(Mpeg1At44k, 417);
    mp3.insert(mp3.end(), one.begin(), one.end());
  }
  return mp3;
}

TEST(SoundSummaryTest, KindAndDurationOfTheSoundAsStored) {
  // The durations, worked out: the float sound is 2.5 seconds and one 8-byte sample group more, so
  // it rounds up to 3. The GSM sound is 3725 seconds, which is 1:02:05. One MP3 frame lasts 1152 /
  // 44100 = 0.026 seconds and shows as 0:00.
  const struct {
    const char* name;
    Bytes wave;
    const char* summary;
  } cases[] = {
      {"pcm", SilentPcmWave(8000 * 65), "WAVE PCM, 1:05"},
      {"float, rounded", RiffWave({Fmt(3, 2, 44100, 352800, 8, 32), RiffChunk("data", Bytes(352800 * 5 / 2 + 8, 0))}),
       "WAVE IEEE float, 0:03"},
      {"an hour and more", RiffWave({Fmt(0x31, 1, 8000, 1625, 65, 0, {0x40, 0x01}), RiffChunk("data", Bytes(1625 * 3725, 0))}),
       "WAVE GSM 6.10, 1:02:05"},
      // Counted from the frames, not from the format's nominal bytes per second.
      {"mp3", WrapMp3AsWave(FindMp3Audio(SilentMp3(24))), "MP3, 0:24"},
      {"mp3 of one frame", WrapMp3AsWave(FindMp3Audio(Frame(Mpeg1At44k, 417))), "MP3, 0:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(SoundSummary(c.wave), c.summary) << c.name;
  // Bytes that are no WAVE throw here, whereas MusicSummary below answers with an empty text.
  EXPECT_THROW(SoundSummary(Text("not a sound")), AppError);
}

// Takes over the scratch folder, engine and Build unchanged; the class gives these tests a suite
// name of their own.
class MusicSummaryTest : public SoundBuildTest {};

TEST_F(MusicSummaryTest, TheShowsMusicChosenOrOpenedIsNamedForWhatItIs) {
  WriteTestFile(scratch / "Song.mp3", SilentMp3(24));
  WriteTestFile(scratch / "Chime.wav", SilentPcmWave(8000 * 65));
  WriteTestFile(scratch / "notes.txt", Text("not a sound"));
  // missing.mp3 is left unwritten on purpose. It, the text file and a show without music must all
  // give an empty summary and no exception.
  const struct {
    const char* file;
    const char* summary;
  } cases[] = {{"Song.mp3", "MP3, 0:24"}, {"Chime.wav", "WAVE PCM, 1:05"}, {"notes.txt", ""}, {"missing.mp3", ""}, {"", ""}};
  for (const auto& c : cases) {
    ShowSettings show;
    // For the empty name the path stays unset, which is a show without music. Joining it to the
    // folder would give the path of the folder itself.
    if (*c.file) show.music.file = scratch / c.file;
    EXPECT_EQ(MusicSummary(show), c.summary) << c.file;
  }
  // The music of an opened show: the WAVE record it carries.
  ASSERT_EQ(Build("Song.mp3", SilentMp3(24)), 0);
  // The build has turned the MP3 into a WAVE by now, yet the summary must read the same as for the
  // file chosen above.
  EXPECT_EQ(MusicSummary(OpenShow(scratch / "Song.mp3.scr").show), "MP3, 0:24");
}

}  // namespace
