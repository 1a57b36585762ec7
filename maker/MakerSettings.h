#pragma once
// What the Maker remembers between runs, under HKCU\Software\PicShow\Maker: the window's size
// and the folders last used for pictures and for saving.
#include <string>

struct MakerSettings {
  int width = 1000, height = 720;
  std::wstring pictureFolder;
  std::wstring saveFolder;
};

MakerSettings LoadMakerSettings();
void SaveMakerSettings(const MakerSettings& settings);
