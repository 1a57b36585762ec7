#pragma once
// The background colour as the Maker's button names it: the settings keep it as the engine reads
// it ("clBlack", "$00336699", "clBtnFace"), a person reads "Black", "RGB 153, 102, 51",
// "BtnFace (system colour)". Portable, so the naming is tested natively.
#include <string>

std::string ReadableColorName(const std::string& settingsValue);
