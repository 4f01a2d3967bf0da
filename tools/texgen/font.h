// The game's small pixel font: 5 x 7 letters, digits and symbols, shared by
// the glyph blocks and by the labels of the overview sheet.
#pragma once

#include <array>

namespace texgen {

constexpr int glyphWidth = 5;
constexpr int glyphHeight = 7;

// Seven rows of five, '#' for ink, top row first. Lower-case letters are
// drawn as capitals; '*' is the multiplication cross. Null for a character
// the font lacks.
const std::array<const char*, glyphHeight>* glyphRows(char c);

// Fails loudly when a glyph row of the table is not five letters of '#' and '.'.
void checkFont();

} // namespace texgen
