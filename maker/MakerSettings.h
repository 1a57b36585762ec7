#pragma once
// What the Maker remembers between runs, under HKCU\Software\PicShow\Maker: the window's size
// the folders last used for pictures and for saving, and the recent shows (Recent1 to Recent8,
// newest first).
#include <string>
#include <vector>

struct MakerSettings {
  int width = 1000, height = 720;
  std::wstring pictureFolder;
  std::wstring saveFolder;
  std::vector<std::wstring> recent;
};

MakerSettings LoadMakerSettings();
void SaveMakerSettings(const MakerSettings& settings);
