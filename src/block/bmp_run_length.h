// Run-length-encoded bitmap pixels (RLE8 and RLE4) expanded into the rows an uncompressed file would store.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "block/bmp_header.h"

// The pixel data is a string of two-byte codes from layout.pixelOffset on:
//   n > 0, v      a run of n pixels: index v (RLE8), or the two indices in
//                 v's high and low nibbles in turn, high first (RLE4)
//   0, 0          end of line: on to the start of the next stored row
//   0, 1          end of the picture; any bytes after it are ignored
//   0, 2, dx, dy  delta: dx pixels right and dy rows on
//   0, n >= 3     n pixels' indices given one by one (RLE4: two a byte, high
//                 nibble first), padded with a byte to an even length
// A row holds as many pixels as its uncompressed form, padding included
// (ImageMagick writes the padding in its runs); pixels past the width are
// dropped. Pixels that no code reaches, passed over by a delta or an early
// end of line, hold index 0: the colour table's first colour, which in a
// map is air. ImageMagick reads them the same way.
//
// Fills `rows` with |height| rows of bmpRowStride(layout) bytes, stored
// order, at the layout's own depth, and returns null; or returns why the
// codes are refused: a run past the end of its row or past the last row, a
// delta out of the picture, codes cut off by the end of the file, or no end
// code. Never reads before pixelOffset or past `size`, nor writes outside
// `rows`. Width and height must have been checked as positive and sane.
const char* expandBMPRunLength(const BMPLayout& layout, const std::uint8_t* data, std::size_t size,
                               std::vector<std::uint8_t>& rows);
