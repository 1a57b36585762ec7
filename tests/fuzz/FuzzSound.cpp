// picpack --sound on any file: a WAVE file checked as the system's player reads it, an MP3's
// frames found between its tags and wrapped as a WAVE file. Whatever picpack would store must pass
// the same check, and a wrapped MP3 must hold exactly the frames found.
#include <base/AppError.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Sound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  std::vector<uint8_t> sound;
  try {
    sound = SoundForPackage(bytes, "input");
  } catch (const AppError&) {
    return 0;
  }
  WaveFormat format;
  try {
    format = CheckPlayableWave(sound);
  } catch (const AppError&) {
    std::abort();  // picpack would store a sound it calls unplayable
  }
  if (sound != bytes) {
    const Mp3Audio audio = FindMp3Audio(bytes);
    if (format.formatTag != 0x0055 || format.dataBytes != audio.frames.size() ||
        audio.frameCount == 0 || !std::equal(audio.frames.begin(), audio.frames.end(), sound.begin() + 70)) {
      std::abort();
    }
  }
  return 0;
}
