// A small bitmap font of our own (5 x 7 pixel glyphs in 6 x 9 pixel cells,
// printable ASCII) for the windows the player shows before the engine's text
// rendering exists: the start-up dialog and its key-capture panel.
#pragma once

#include <cstdint>
#include <string>

struct SDL_Surface;

enum
{
    kBitmapFontCellWidth = 6,
    kBitmapFontCellHeight = 9,
};

// The width in pixels of a text at the given scale; every byte is one cell
// (bytes outside printable ASCII are drawn as '?').
int BitmapTextWidth(const std::string& text, int scale = 1);
// Draws the text with its top-left corner at (x, y), clipped to the
// surface's clip rectangle; colour is in the surface's pixel format.
void DrawBitmapText(SDL_Surface* surface, int x, int y, const std::string& text, uint32_t colour, int scale = 1);
