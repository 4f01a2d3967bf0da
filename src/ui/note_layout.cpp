#include "ui/note_layout.h"

#include <algorithm>

namespace {

// GLUT's bitmap fonts have no ellipsis glyph: three dots draw everywhere.
const std::string ellipsis = "...";

// The start and end of `word` around "...", as much of both as fits in `width`.
std::string shortenedInTheMiddle(const std::string& word, int width, const TextWidth& measure) {
    for (std::size_t kept = word.size(); kept-- > 0;) {
        const std::size_t head = (kept + 1) / 2, tail = kept - head;
        const std::string shortened = word.substr(0, head) + ellipsis + word.substr(word.size() - tail);
        if (measure(shortened) <= width)
            return shortened;
    }
    return measure(ellipsis) <= width ? ellipsis : "";
}

void wrapParagraph(const std::string& paragraph, int width, const TextWidth& measure, std::vector<std::string>& lines) {
    std::string line;
    std::size_t at = 0;
    while (at <= paragraph.size()) {
        std::size_t end = paragraph.find(' ', at);
        if (end == std::string::npos)
            end = paragraph.size();
        std::string word = paragraph.substr(at, end - at);
        at = end + 1;
        if (word.empty())
            continue;
        if (measure(word) > width)
            word = shortenedInTheMiddle(word, width, measure);
        const std::string joined = line.empty() ? word : line + " " + word;
        if (measure(joined) <= width) {
            line = joined;
            continue;
        }
        lines.push_back(line);
        line = word;
    }
    if (!line.empty() || lines.empty())
        lines.push_back(line);
}

// Each area fills from its top down; a note goes into the first area with
// room for it, so that a short note after a long one can still take a
// narrow place the long one did not fit.
struct Placer {
    const std::vector<NoteArea>& areas;
    const NoteSizes& sizes;
    const TextWidth& measure;
    std::vector<int> roofs; // the lowest edge so far in each area, gap included

    Placer(const std::vector<NoteArea>& a, const NoteSizes& s, const TextWidth& m) : areas(a), sizes(s), measure(m) {
        for (const NoteArea& area : areas)
            roofs.push_back(area.y + area.height);
    }

    // False, and nothing changed, when the text fits in no area.
    bool place(const std::string& text, int note, std::vector<NoteBox>& boxes) {
        for (std::size_t a = 0; a < areas.size(); ++a) {
            const NoteArea& where = areas[a];
            const int inner = where.width - 2 * sizes.padding;
            if (inner <= 0)
                continue;
            NoteBox box{0, 0, 0, 0, fitLines(text, inner, measure), note};
            box.height = 2 * sizes.margin + int(box.lines.size()) * sizes.lineHeight;
            if (roofs[a] - box.height < where.y)
                continue;
            int widest = 0;
            for (const std::string& line : box.lines)
                widest = std::max(widest, measure(line));
            box.width = widest + 2 * sizes.padding;
            box.x = where.x + where.width / 2 - box.width / 2;
            box.y = roofs[a] - box.height;
            roofs[a] = box.y - sizes.gap;
            boxes.push_back(std::move(box));
            return true;
        }
        return false;
    }
};

} // namespace

std::vector<std::string> fitLines(const std::string& text, int width, const TextWidth& measure) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (true) {
        const std::size_t end = text.find('\n', at);
        wrapParagraph(text.substr(at, end == std::string::npos ? std::string::npos : end - at), width, measure, lines);
        if (end == std::string::npos)
            return lines;
        at = end + 1;
    }
}

std::string moreNotes(int count) {
    return count == 1 ? "1 more note: the console names it"
                      : std::to_string(count) + " more notes: the console names them";
}

std::vector<NoteBox> layOutNotes(const std::vector<std::string>& notes, const std::vector<NoteArea>& areas,
                                 const NoteSizes& sizes, const TextWidth& measure) {
    const int count = int(notes.size());
    for (int shown = count; shown >= 0; --shown) {
        Placer placer(areas, sizes, measure);
        std::vector<NoteBox> boxes;
        int placed = 0;
        while (placed < shown && placer.place(notes[std::size_t(placed)], placed, boxes))
            ++placed;
        if (placed == count)
            return boxes;
        if (placed < shown) {
            shown = placed + 1; // fewer fit: again with room for the count
            continue;
        }
        if (placer.place(moreNotes(count - shown), -1, boxes))
            return boxes;
    }
    return {};
}
