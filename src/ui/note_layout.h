// Where short notes go on a screen: each note's text broken into lines that
// fit, the boxes stacked in the free parts of the screen so that none lies
// over another or outside its part, and, when not all fit, a last box that
// says how many more there are. No GL: the caller measures the text.
#pragma once

#include <functional>
#include <string>
#include <vector>

// A part of the screen where notes may go, clear of every button: x and y
// of its bottom-left corner, y upwards.
struct NoteArea {
    int x, y, width, height;
};

struct NoteBox {
    int x, y, width, height;        // bottom-left corner, y upwards
    std::vector<std::string> lines; // from the top; each fits inside the box
    int note;                       // the note's index, or -1 for the count of those left out
};

struct NoteSizes {
    int lineHeight = 20;
    int padding = 12; // left and right of the widest line
    int margin = 6;   // above the first line and below the last: a line alone is 32 high
    int gap = 4;      // between two boxes
};

using TextWidth = std::function<int(const std::string&)>;

// `text` in lines no wider than `width`: broken at its line ends ('\n') and
// between words; a word wider than a line by itself (a long file name) is
// shortened in the middle with "...", keeping its start and its end.
std::vector<std::string> fitLines(const std::string& text, int width, const TextWidth& measure);

// The notes in order, each in the first area with room for it (areas fill
// from the top down), centred across the area. When some do not fit,
// as many as leave room for one more box are placed, and that box says how
// many more there are and that the console names them.
std::vector<NoteBox> layOutNotes(const std::vector<std::string>& notes, const std::vector<NoteArea>& areas,
                                 const NoteSizes& sizes, const TextWidth& measure);

// "1 more note: the console names it", "3 more notes: the console names them".
std::string moreNotes(int count);
