#pragma once
// Small drawing helpers for the contact sheets: filled rectangles, bitmap placement, numbers in
// a tiny built-in digit font, scaling, and the two synthetic text-free pictures used when no
// JPEGs are given.
#include <cstdint>

#include <base/Bitmap24.h>

struct Rgb {
  uint8_t r, g, b;
};

void FillRect(Bitmap24& bmp, int x, int y, int w, int h, Rgb color);
void Blit(Bitmap24& dst, int x, int y, const Bitmap24& src);

// Draws n (0 or more) with 3 x 5 digit glyphs magnified `scale` times; returns the width drawn.
int DrawNumber(Bitmap24& bmp, int x, int y, long n, int scale, Rgb color);
int NumberWidth(long n, int scale);

// src resized to w x h: area average when shrinking, nearest pixel when enlarging.
Bitmap24 Scaled(const Bitmap24& src, int w, int h);

// The "old" picture: a cool blue-to-teal gradient with light diagonal bands.
Bitmap24 SyntheticOldPicture(int w, int h);
// The "new" picture: a warm orange-to-magenta gradient, a checker of light and dark cells and
// a yellow disc in the middle.
Bitmap24 SyntheticNewPicture(int w, int h);
