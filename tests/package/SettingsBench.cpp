// Reading hostile settings texts the way the engine does (from a file): a 10 MB text with HEADER
// COUNT=32767 and tens of thousands of sections, indexed and turned into the play list, and 10 MB
// texts of the shortest lines that ask for index entries (short distinct keys, one-letter lines,
// lines of only '=', short and repeated section headers). Prints the CPU time and the reader's
// peak heap use (every allocation made while reading, the text read from the file included)
// against the goals: under 1 s, under 3 times the text size.
// Usage: settings_bench [megabytes] [count]   (default 10 and 32767)
#include <package/Settings.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <ctime>
#include <new>
#include <string>

namespace {

std::atomic<size_t> g_live{0};
std::atomic<size_t> g_peak{0};

// Every allocation carries its size in front, so frees can be counted.
void* Allocate(size_t size) {
  void* block = std::malloc(size + 16);
  if (block == nullptr) throw std::bad_alloc();
  *static_cast<size_t*>(block) = size;
  size_t live = g_live += size;
  size_t peak = g_peak;
  while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
  }
  return static_cast<char*>(block) + 16;
}

void Free(void* pointer) {
  if (pointer == nullptr) return;
  void* block = static_cast<char*>(pointer) - 16;
  g_live -= *static_cast<size_t*>(block);
  std::free(block);
}

// Filler sections of other names first, then GLOBALSET and sections Image0 to Image<count>
// with their five keys, up to the size: a reader that searches the sections one by one walks
// all the filler for every read.
std::string PlayListText(size_t bytes, int count) {
  std::string pictures = "[GLOBALSET]\r\nBACKGROUNDCOLOR=clNavy\r\nCAPTION=Bench\r\n";
  for (int n = 0; n <= count; ++n) {
    pictures += "[Image" + std::to_string(n) +
                "]\r\nLOCAL=1\r\nWAIT=05\r\nSIZE=0\r\n"
                "TRANSITION=12\r\nCAPTION=Picture " +
                std::to_string(n) + "\r\n";
  }
  std::string text = "[HEADER]\r\nCOUNT=" + std::to_string(count) + "\r\n";
  for (int n = 0; text.size() + pictures.size() < bytes; ++n) {
    text += "[Filler" + std::to_string(n) + "]\r\nA=1\r\nB=2\r\nC=3\r\n";
  }
  return text + pictures;
}

// One section of keys "k0" to "k<n>" with one-character values, in short LF lines.
std::string ShortKeysText(size_t bytes) {
  std::string text = "[HEADER]\nCOUNT=0\n[Image0]\n";
  for (int n = 0; text.size() < bytes; ++n) text += "k" + std::to_string(n) + "=1\n";
  return text;
}

// Lines "a" to "z" without a value, over and over, in one section.
std::string OneLetterLinesText(size_t bytes) {
  std::string text = "[HEADER]\nCOUNT=0\n[Image0]\n";
  for (int n = 0; text.size() < bytes; ++n) text += static_cast<char>('a' + n % 26) + std::string("\n");
  return text;
}

// Lines that are only '=': no name, so no key any read asks for.
std::string EqualsOnlyLinesText(size_t bytes) {
  std::string text = "[HEADER]\nCOUNT=0\n[Image0]\n";
  while (text.size() < bytes) text += "=\n";
  return text;
}

// Sections of distinct three-letter names, each with one-letter keys and empty values.
std::string ShortSectionsText(size_t bytes) {
  std::string text = "[HEADER]\nCOUNT=0\n";
  for (int n = 0; text.size() < bytes; ++n) {
    text += "[" + std::string{static_cast<char>('a' + n % 26), static_cast<char>('a' + n / 26 % 26),
                              static_cast<char>('a' + n / 676 % 26)} + "]\n";
    for (int k = 0; k < 4; ++k) text += static_cast<char>('a' + k) + std::string("=\n");
  }
  return text;
}

// The same one-letter section header over and over.
std::string RepeatedSectionsText(size_t bytes) {
  std::string text = "[HEADER]\nCOUNT=0\n";
  while (text.size() < bytes) text += "[a]\n";
  return text;
}

void Measure(const char* what, const std::string& text) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / "picshow_settings_bench.ini";
  std::ofstream(path, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
  g_peak = g_live.load();
  const size_t before = g_live;
  const std::clock_t start = std::clock();
  IniFile ini = IniFile::Load(path);
  const std::vector<std::string> playList = BuildPlayList(ini, ReadCount(ini));
  const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
  const double peak = static_cast<double>(g_peak - before) / static_cast<double>(text.size());
  std::printf(
      "%-34s %6.2f MB, %6zu entries: %7.3f s CPU (goal < 1 s), peak %5.2fx text (goal < 3x)\n",
      what, static_cast<double>(text.size()) / 1e6, playList.size(), seconds, peak);
  std::filesystem::remove(path);
}

}  // namespace

void* operator new(size_t size) { return Allocate(size); }
void* operator new[](size_t size) { return Allocate(size); }
void operator delete(void* pointer) noexcept { Free(pointer); }
void operator delete[](void* pointer) noexcept { Free(pointer); }
void operator delete(void* pointer, size_t) noexcept { Free(pointer); }
void operator delete[](void* pointer, size_t) noexcept { Free(pointer); }

int main(int argc, char** argv) {
  const size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 10;
  const int count = argc > 2 ? std::atoi(argv[2]) : 32767;
  const size_t bytes = megabytes * 1000 * 1000;
  Measure("play list, sections", PlayListText(bytes, count));
  Measure("short distinct keys", ShortKeysText(bytes));
  Measure("one-letter lines", OneLetterLinesText(bytes));
  Measure("lines of only '='", EqualsOnlyLinesText(bytes));
  Measure("short sections", ShortSectionsText(bytes));
  Measure("one repeated section header", RepeatedSectionsText(bytes));
  return 0;
}
