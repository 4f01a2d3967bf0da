// Where notes go: lines that fit, boxes that stay in their areas and apart,
// and the count of those that do not fit.
#include <gtest/gtest.h>

#include "ui/note_layout.h"

namespace {

// A font of 10 pixels a character, dots 5.
int measure(const std::string& text) {
    int width = 0;
    for (char c : text)
        width += c == '.' ? 5 : 10;
    return width;
}

const std::string longFolder = "/home/player/" + std::string(180, 'f') + "/games"; // over 200 characters

TEST(NoteLines, BrokenBetweenWordsAndLongNamesShortenedInTheMiddle) {
    struct Case {
        std::string text;
        int width;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"Save failed", 200, {"Save failed"}},
        {"Save failed", 60, {"Save", "failed"}},
        {"one\ntwo three", 200, {"one", "two three"}},
        {"kept as abcdefghijklmnop.bmp", 150, {"kept as", "abcdefg...nop.bmp"}},
        {"", 100, {""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fitLines(c.text, c.width, measure), c.lines) << c.text;

    // A long path keeps its start and its end, the lines fill the width
    // without passing it, and no character is lost but in the shortened word.
    const std::string note = "The map it replaced is kept as " + longFolder + "/map-20270103-083000.bmp";
    const std::vector<std::string> lines = fitLines(note, 700, measure);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "The map it replaced is kept as");
    EXPECT_EQ(lines[1].substr(0, 13), "/home/player/");
    EXPECT_NE(lines[1].find("..."), std::string::npos);
    EXPECT_EQ(lines[1].substr(lines[1].size() - 10), "083000.bmp");
    EXPECT_LE(measure(lines[1]), 700);
    EXPECT_GT(measure(lines[1]), 690);
}

bool overlap(const NoteBox& a, const NoteBox& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

bool inside(const NoteBox& b, const NoteArea& a) {
    return b.x >= a.x && b.x + b.width <= a.x + a.width && b.y >= a.y && b.y + b.height <= a.y + a.height;
}

// Every box lies whole in one area and clear of the others, and every line
// fits its box.
void expectSound(const std::vector<NoteBox>& boxes, const std::vector<NoteArea>& areas, const NoteSizes& sizes) {
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const NoteBox& b = boxes[i];
        SCOPED_TRACE("box " + std::to_string(i));
        bool inArea = false;
        for (const NoteArea& a : areas)
            inArea = inArea || inside(b, a);
        EXPECT_TRUE(inArea);
        EXPECT_EQ(b.height, 2 * sizes.margin + int(b.lines.size()) * sizes.lineHeight);
        for (const std::string& line : b.lines)
            EXPECT_LE(measure(line) + 2 * sizes.padding, b.width) << line;
        for (std::size_t j = i + 1; j < boxes.size(); ++j)
            EXPECT_FALSE(overlap(b, boxes[j])) << "and box " << j;
    }
}

TEST(NoteLayout, StacksInOrderAndCountsWhatDoesNotFit) {
    const NoteSizes sizes;
    const std::vector<NoteArea> areas = {{0, 500, 800, 90}, {0, 200, 300, 100}};
    struct Case {
        int notes;
        int shown;    // notes placed whole
        bool counted; // and a last box with the count of the others
    };
    // A one-line box is 32 high with a gap of 4: two fit in each area; the
    // count takes two lines in the narrow second one.
    const Case cases[] = {{0, 0, false}, {1, 1, false}, {2, 2, false}, {4, 4, false}, {5, 3, true}, {12, 3, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.notes) + " notes");
        std::vector<std::string> notes;
        for (int i = 0; i < c.notes; ++i)
            notes.push_back("Note " + std::to_string(i) + " says a little");
        const std::vector<NoteBox> boxes = layOutNotes(notes, areas, sizes, measure);
        expectSound(boxes, areas, sizes);
        ASSERT_EQ(int(boxes.size()), c.shown + int(c.counted));
        for (int i = 0; i < c.shown; ++i)
            EXPECT_EQ(boxes[std::size_t(i)].note, i);
        if (c.counted) {
            EXPECT_EQ(boxes.back().note, -1);
            EXPECT_EQ(boxes.back().lines, fitLines(moreNotes(c.notes - c.shown), 300 - 24, measure));
        }
    }
    // The first box is centred at the top of the first area.
    const std::vector<NoteBox> one = layOutNotes({"Saved"}, areas, sizes, measure);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].y + one[0].height, 590);
    EXPECT_EQ(one[0].x + one[0].width / 2, 400);
    EXPECT_EQ(moreNotes(1), "1 more note: the console names it");
    EXPECT_EQ(moreNotes(3), "3 more notes: the console names them");
}

TEST(NoteLayout, ANoteTooTallForEveryAreaEndsTheNotesShownAndIsCounted) {
    const NoteSizes sizes;
    const std::vector<NoteArea> areas = {{0, 500, 800, 90}, {0, 200, 800, 100}};
    const std::vector<std::string> notes = {"one", "a\nb\nc\nd\ne", "three"};
    const std::vector<NoteBox> boxes = layOutNotes(notes, areas, sizes, measure);
    expectSound(boxes, areas, sizes);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].note, 0);
    EXPECT_EQ(boxes[1].note, -1);
    EXPECT_EQ(boxes[1].lines, std::vector<std::string>{moreNotes(2)});
}

} // namespace
