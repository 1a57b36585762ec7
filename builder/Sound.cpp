// Sounds for the package: WAVE files checked the way the system's player reads them (the chunks
// in order within the RIFF chunk, the fmt chunk handed to the codec), and MP3 files found frame
// by frame and wrapped as WAVE files of format MPEG layer 3.
#include "Sound.h"

#include <base/AppError.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

constexpr uint16_t FormatPcm = 0x0001, FormatMsAdpcm = 0x0002, FormatIeeeFloat = 0x0003,
                   FormatALaw = 0x0006, FormatMuLaw = 0x0007, FormatImaAdpcm = 0x0011,
                   FormatGsm610 = 0x0031, FormatMpegLayer3 = 0x0055, FormatExtensible = 0xFFFE;

// MPEGLAYER3WAVEFORMAT's own fields after WAVEFORMATEX, and what the decoder takes for them.
constexpr uint16_t Mp3ExtraBytes = 12, Mp3IdMpeg = 1, Mp3FramesPerBlock = 1, Mp3CodecDelay = 1393;
constexpr uint32_t Mp3PaddingIso = 0, Mp3PaddingOff = 2;

uint16_t U16At(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t U32At(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t{p[3]} << 24; }
void PutU16(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}
void PutU32(std::vector<uint8_t>& out, uint32_t value) {
  PutU16(out, static_cast<uint16_t>(value));
  PutU16(out, static_cast<uint16_t>(value >> 16));
}
void PutId(std::vector<uint8_t>& out, const char* id) { out.insert(out.end(), id, id + 4); }

bool IsRiffWave(const std::vector<uint8_t>& bytes) {
  return bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
         std::memcmp(bytes.data() + 8, "WAVE", 4) == 0;
}

const char* FormatName(uint16_t tag) {
  switch (tag) {
    case FormatPcm: return "PCM";
    case FormatMsAdpcm: return "MS ADPCM";
    case FormatIeeeFloat: return "IEEE float";
    case FormatALaw: return "A-law";
    case FormatMuLaw: return "mu-law";
    case FormatImaAdpcm: return "IMA ADPCM";
    case FormatGsm610: return "GSM 6.10";
    case FormatMpegLayer3: return "MPEG layer 3";
    default: return nullptr;
  }
}

std::string Hex4(uint32_t value) {
  static const char digits[] = "0123456789ABCDEF";
  std::string text = "0x";
  for (int shift = 12; shift >= 0; shift -= 4) text += digits[(value >> shift) & 15];
  return text;
}

// A chunk id as text, anything unprintable shown as '?'.
std::string ChunkName(const uint8_t* id) {
  std::string name;
  for (int i = 0; i < 4; ++i) name += id[i] >= 0x20 && id[i] < 0x7F ? static_cast<char>(id[i]) : '?';
  return "'" + name + "'";
}

// The extensible format's subformat: {tag-0000-0010-8000-00AA00389B71}, the tag as its first
// four bytes. 0 when it is no such GUID.
uint32_t SubformatTag(const uint8_t* guid) {
  static const uint8_t tail[12] = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
  return std::memcmp(guid + 4, tail, 12) == 0 ? U32At(guid) : 0;
}

[[noreturn]] void UnknownFormat(uint16_t tag) {
  throw AppError("its format tag " + Hex4(tag) +
                 " is not one the system's installed codecs decode (PCM, IEEE float, MS ADPCM, "
                 "IMA ADPCM, A-law, mu-law, GSM 6.10, MPEG layer 3)");
}

// The fmt chunk's fields, checked as the codecs would take them.
WaveFormat ReadFormat(const uint8_t* fmt, uint32_t size) {
  auto tooShort = [size](const char* what) {
    return AppError("its fmt chunk is " + std::to_string(size) + " bytes, too short for " + what);
  };
  if (size < 2) throw tooShort("a format");
  WaveFormat format;
  format.formatTag = U16At(fmt);
  if (format.formatTag != FormatExtensible && !FormatName(format.formatTag)) UnknownFormat(format.formatTag);
  if (size < 16) throw tooShort("a format");
  format.channels = U16At(fmt + 2);
  format.sampleRate = U32At(fmt + 4);
  format.bytesPerSecond = U32At(fmt + 8);
  const uint16_t blockAlign = U16At(fmt + 12);
  format.bitsPerSample = U16At(fmt + 14);
  uint16_t extra = 0;
  if (format.formatTag != FormatPcm) {
    if (size < 18) throw tooShort("a compressed format");
    extra = U16At(fmt + 16);
    if (18u + extra > size) throw AppError("its fmt chunk's extra bytes (cbSize " + std::to_string(extra) + ") reach past the chunk");
  }
  if (format.formatTag == FormatExtensible) {
    if (extra < 22) throw AppError("its extensible format lacks the subformat (cbSize " + std::to_string(extra) + ")");
    const uint16_t validBits = U16At(fmt + 18);
    const uint32_t subformat = SubformatTag(fmt + 24);
    if (subformat != FormatPcm && subformat != FormatIeeeFloat) {
      throw AppError("its extensible format's subformat is not PCM or IEEE float, the ones the system plays");
    }
    if (validBits > format.bitsPerSample) {
      throw AppError("its extensible format has " + std::to_string(validBits) + " valid bits in " +
                     std::to_string(format.bitsPerSample) + "-bit samples");
    }
    format.formatTag = static_cast<uint16_t>(subformat);
  }
  const char* name = FormatName(format.formatTag);
  const uint16_t bits = format.bitsPerSample, channels = format.channels;
  bool sane = channels >= 1 && channels <= 8 && format.sampleRate >= 1000 && format.sampleRate <= 384000 &&
              blockAlign >= 1 && format.bytesPerSecond >= 1;
  switch (format.formatTag) {
    case FormatPcm:
      sane = sane && (bits == 8 || bits == 16 || bits == 24 || bits == 32) && blockAlign == channels * bits / 8;
      break;
    case FormatIeeeFloat:
      sane = sane && (bits == 32 || bits == 64) && blockAlign == channels * bits / 8;
      break;
    case FormatALaw:
    case FormatMuLaw:
      sane = sane && channels <= 2 && bits == 8 && blockAlign == channels;
      break;
    case FormatMsAdpcm:
    case FormatImaAdpcm:
      sane = sane && channels <= 2 && bits == 4;
      break;
    case FormatGsm610:
      sane = sane && channels == 1 && blockAlign == 65;
      break;
    case FormatMpegLayer3:
      sane = sane && channels <= 2;
      if (sane && extra < Mp3ExtraBytes) {
        throw AppError("its MPEG layer 3 format lacks the MPEGLAYER3WAVEFORMAT fields (cbSize " + std::to_string(extra) + ")");
      }
      break;
  }
  if (!sane) {
    throw AppError("its " + std::string(name) + " format's fields do not fit together (" + std::to_string(channels) +
                   " channels, " + std::to_string(format.sampleRate) + " Hz, " + std::to_string(bits) +
                   " bits, block " + std::to_string(blockAlign) + ", " + std::to_string(format.bytesPerSecond) +
                   " bytes per second)");
  }
  return format;
}

// MPEG audio streams whose frames follow each other: the same version, rate and channel count.
bool SameStream(const Mp3FrameHeader& a, const Mp3FrameHeader& b) {
  return a.version == b.version && a.sampleRate == b.sampleRate && a.channels == b.channels;
}

constexpr size_t NotFound = std::numeric_limits<size_t>::max();

// The first layer III frame at or after `from` that the frame after it confirms (a header of the
// same stream right where the frame ends), or that ends exactly at `end`; a frame that does not
// fit before `end` is none. With `like`, only frames of that stream count.
size_t FindConfirmedFrame(const uint8_t* data, size_t from, size_t end, const Mp3FrameHeader* like,
                          Mp3FrameHeader& found) {
  for (size_t at = from; at + 4 <= end; ++at) {
    const void* sync = std::memchr(data + at, 0xFF, end - 3 - at);
    if (!sync) break;
    at = static_cast<size_t>(static_cast<const uint8_t*>(sync) - data);
    Mp3FrameHeader header, next;
    if (!ParseMp3FrameHeader(data + at, header) || (like && !SameStream(*like, header)) ||
        header.frameBytes > end - at) {
      continue;
    }
    const size_t following = at + header.frameBytes;
    if (following == end ||
        (end - following >= 4 && ParseMp3FrameHeader(data + following, next) && SameStream(header, next))) {
      found = header;
      return at;
    }
  }
  return NotFound;
}

}  // namespace

WaveFormat CheckPlayableWave(const std::vector<uint8_t>& wave) {
  if (!IsRiffWave(wave)) throw AppError("it is not a RIFF WAVE file");
  const uint8_t* data = wave.data();
  // The chunks are searched within the RIFF chunk; one that claims more than the file holds
  // cannot be read whole.
  const uint64_t riffEnd = 8 + uint64_t{U32At(data + 4)};
  const bool cutByFile = riffEnd > wave.size();
  const uint64_t end = std::min<uint64_t>(riffEnd, wave.size());
  bool haveFormat = false;
  WaveFormat format;
  for (uint64_t at = 12; at + 8 <= end;) {
    const uint8_t* chunk = data + at;
    const uint32_t size = U32At(chunk + 4);
    if (at + 8 + size > end) {
      throw AppError("its " + ChunkName(chunk) + " chunk (" + std::to_string(size) + " bytes) reaches past the end of the " +
                     (cutByFile ? "file" : "RIFF chunk"));
    }
    if (std::memcmp(chunk, "fmt ", 4) == 0 && !haveFormat) {
      format = ReadFormat(chunk + 8, size);
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      // The player looks for the data chunk after the fmt chunk.
      if (!haveFormat) throw AppError("its data chunk comes before any fmt chunk");
      if (size == 0) throw AppError("its data chunk holds no sound");
      format.dataBytes = size;
      format.dataOffset = at + 8;
      return format;
    }
    at += 8 + uint64_t{size} + (size & 1);  // chunks start on even offsets
  }
  throw AppError(haveFormat ? "it has no data chunk" : "it has no fmt chunk");
}

std::string DescribeWaveFormat(const WaveFormat& format) {
  const char* name = FormatName(format.formatTag);
  std::string text = std::string(name ? name : "format " + Hex4(format.formatTag)) + ", " +
                     std::to_string(format.channels) + (format.channels == 1 ? " channel, " : " channels, ") +
                     std::to_string(format.sampleRate) + " Hz";
  if (format.formatTag == FormatMpegLayer3) return text + ", " + std::to_string(format.bytesPerSecond * 8 / 1000) + " kbit/s";
  return text + ", " + std::to_string(format.bitsPerSample) + " bits";
}

namespace {

// Seconds as "m:ss", or "h:mm:ss" from an hour on.
std::string Duration(uint64_t seconds) {
  char text[32];
  if (seconds >= 3600) {
    std::snprintf(text, sizeof text, "%llu:%02u:%02u", static_cast<unsigned long long>(seconds / 3600),
                  static_cast<unsigned>(seconds / 60 % 60), static_cast<unsigned>(seconds % 60));
  } else {
    std::snprintf(text, sizeof text, "%u:%02u", static_cast<unsigned>(seconds / 60), static_cast<unsigned>(seconds % 60));
  }
  return text;
}

}  // namespace

std::string SoundSummary(const std::vector<uint8_t>& wave) {
  const WaveFormat format = CheckPlayableWave(wave);
  // Rounded to the nearest second.
  const uint64_t bytesSeconds = (uint64_t{format.dataBytes} + format.bytesPerSecond / 2) / format.bytesPerSecond;
  if (format.formatTag != FormatMpegLayer3) {
    return std::string("WAVE ") + FormatName(format.formatTag) + ", " + Duration(bytesSeconds);
  }
  // MP3 frames may vary in bit rate: their own count and sample rate say how long they play.
  const auto data = wave.begin() + static_cast<std::ptrdiff_t>(format.dataOffset);
  try {
    const Mp3Audio audio = FindMp3Audio(std::vector<uint8_t>(data, data + format.dataBytes));
    const uint64_t samples = audio.frameCount * uint64_t(audio.first.samples);
    return "MP3, " + Duration((samples + audio.first.sampleRate / 2) / audio.first.sampleRate);
  } catch (const AppError&) {
    return "MP3, " + Duration(bytesSeconds);
  }
}

bool ParseMp3FrameHeader(const uint8_t* bytes, Mp3FrameHeader& header) {
  if (bytes[0] != 0xFF || (bytes[1] & 0xE0) != 0xE0) return false;
  const int versionBits = (bytes[1] >> 3) & 3, layerBits = (bytes[1] >> 1) & 3;
  const int bitrateIndex = bytes[2] >> 4, rateIndex = (bytes[2] >> 2) & 3;
  // Version 01 and sample rate 11 are reserved; layer bits 01 are layer III; bitrate 0000 is
  // free format (no frame size in the header) and 1111 invalid; emphasis 10 is reserved.
  if (versionBits == 1 || layerBits != 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3 ||
      (bytes[3] & 3) == 2) {
    return false;
  }
  static const int mpeg1Rates[15] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
  static const int mpeg2Rates[15] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
  static const int sampleRates[3] = {44100, 48000, 32000};
  const bool mpeg1 = versionBits == 3;
  header.version = mpeg1 ? 10 : versionBits == 2 ? 20 : 25;
  header.bitrate = (mpeg1 ? mpeg1Rates : mpeg2Rates)[bitrateIndex];
  header.sampleRate = sampleRates[rateIndex] >> (mpeg1 ? 0 : versionBits == 2 ? 1 : 2);
  header.channels = (bytes[3] >> 6) == 3 ? 1 : 2;
  header.padding = (bytes[2] >> 1) & 1;
  header.samples = mpeg1 ? 1152 : 576;
  header.frameBytes = size_t(mpeg1 ? 144 : 72) * header.bitrate * 1000 / header.sampleRate + header.padding;
  return true;
}

Mp3Audio FindMp3Audio(const std::vector<uint8_t>& mp3) {
  const uint8_t* data = mp3.data();
  size_t begin = 0, end = mp3.size();
  // ID3v2 tags in front: "ID3", version, flags, a 28-bit size in four 7-bit bytes, a footer of
  // 10 bytes when flag 0x10 is set.
  while (end - begin >= 10 && std::memcmp(data + begin, "ID3", 3) == 0 && data[begin + 3] != 0xFF &&
         data[begin + 4] != 0xFF && ((data[begin + 6] | data[begin + 7] | data[begin + 8] | data[begin + 9]) & 0x80) == 0) {
    const uint8_t* tag = data + begin;
    const size_t size = size_t{tag[6]} << 21 | size_t{tag[7]} << 14 | size_t{tag[8]} << 7 | tag[9];
    const size_t whole = 10 + size + ((tag[5] & 0x10) ? 10 : 0);
    if (whole > end - begin) throw AppError("its ID3v2 tag reaches past the end of the file");
    begin += whole;
  }
  // Tags at the end: ID3v1 (the last 128 bytes, from "TAG") and APEv2 (a 32-byte footer from
  // "APETAGEX" giving the size of the items and footer, and whether a 32-byte header precedes).
  for (bool dropped = true; dropped;) {
    dropped = false;
    if (end - begin >= 128 && std::memcmp(data + end - 128, "TAG", 3) == 0) {
      end -= 128;
      dropped = true;
    }
    if (end - begin >= 32 && std::memcmp(data + end - 32, "APETAGEX", 8) == 0) {
      const uint8_t* footer = data + end - 32;
      const uint64_t whole = uint64_t{U32At(footer + 12)} + ((U32At(footer + 20) & 0x80000000u) ? 32 : 0);
      if (whole >= 32 && whole <= end - begin) {
        end -= static_cast<size_t>(whole);
        dropped = true;
      }
    }
  }

  Mp3Audio audio;
  size_t at = FindConfirmedFrame(data, begin, end, nullptr, audio.first);
  if (at == NotFound) throw AppError("it holds no MPEG audio layer III frame");
  while (at != NotFound) {
    Mp3FrameHeader header;
    while (end - at >= 4 && ParseMp3FrameHeader(data + at, header) && SameStream(audio.first, header) &&
           header.frameBytes <= end - at) {
      audio.frames.insert(audio.frames.end(), data + at, data + at + header.frameBytes);
      ++audio.frameCount;
      at += header.frameBytes;
    }
    // Not a whole frame here: bytes between frames (a tag in the middle), or the last frame cut
    // short. The next confirmed frame of the same stream, if any, carries on.
    at = at >= end ? NotFound : FindConfirmedFrame(data, at + 1, end, &audio.first, header);
  }
  return audio;
}

std::vector<uint8_t> WrapMp3AsWave(const Mp3Audio& audio) {
  const Mp3FrameHeader& first = audio.first;
  const uint64_t dataBytes = audio.frames.size();
  const uint64_t samples = audio.frameCount * uint64_t(first.samples);
  constexpr uint32_t fmtBytes = 18 + Mp3ExtraBytes;
  const uint64_t riffBytes = 4 + (8 + fmtBytes) + (8 + 4) + (8 + dataBytes + (dataBytes & 1));
  if (riffBytes > 0xFFFFFFFFu || samples > 0xFFFFFFFFu) throw AppError("the MP3 is too long for a WAVE file (4 GB)");
  // Frames of a stream whose frame length in bytes is not whole alternate with padded ones.
  const uint64_t lengthTimesRate = uint64_t(first.version == 10 ? 144 : 72) * first.bitrate * 1000;
  const uint16_t blockSize = static_cast<uint16_t>(lengthTimesRate / first.sampleRate);
  const uint32_t paddingFlags = lengthTimesRate % first.sampleRate == 0 ? Mp3PaddingOff : Mp3PaddingIso;

  std::vector<uint8_t> wave;
  wave.reserve(static_cast<size_t>(riffBytes) + 8);
  PutId(wave, "RIFF");
  PutU32(wave, static_cast<uint32_t>(riffBytes));
  PutId(wave, "WAVE");
  PutId(wave, "fmt ");
  PutU32(wave, fmtBytes);
  PutU16(wave, FormatMpegLayer3);
  PutU16(wave, static_cast<uint16_t>(first.channels));
  PutU32(wave, static_cast<uint32_t>(first.sampleRate));
  PutU32(wave, static_cast<uint32_t>(first.bitrate) * 1000 / 8);
  PutU16(wave, 1);  // nBlockAlign: frames have no fixed size
  PutU16(wave, 0);  // wBitsPerSample
  PutU16(wave, Mp3ExtraBytes);
  PutU16(wave, Mp3IdMpeg);
  PutU32(wave, paddingFlags);
  PutU16(wave, blockSize);
  PutU16(wave, Mp3FramesPerBlock);
  PutU16(wave, Mp3CodecDelay);
  PutId(wave, "fact");
  PutU32(wave, 4);
  PutU32(wave, static_cast<uint32_t>(samples));
  PutId(wave, "data");
  PutU32(wave, static_cast<uint32_t>(dataBytes));
  wave.insert(wave.end(), audio.frames.begin(), audio.frames.end());
  if (dataBytes & 1) wave.push_back(0);
  return wave;
}

std::vector<uint8_t> SoundForPackage(const std::vector<uint8_t>& bytes, const std::string& name) {
  if (IsRiffWave(bytes)) {
    try {
      CheckPlayableWave(bytes);
    } catch (const AppError& error) {
      throw AppError(name + " is a WAVE file the system's player cannot play: " + error.what());
    }
    return bytes;
  }
  Mp3Audio audio;
  try {
    audio = FindMp3Audio(bytes);
  } catch (const AppError&) {
    throw AppError(name + " is not a sound picpack can carry: give a WAVE file (RIFF/WAVE) or an MP3 "
                   "(MPEG audio layer III)");
  }
  try {
    return WrapMp3AsWave(audio);
  } catch (const AppError& error) {
    throw AppError(name + ": " + error.what());
  }
}
