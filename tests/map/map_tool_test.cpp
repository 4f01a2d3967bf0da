// cubeshore-map as a player runs it: real processes on real files, checked
// through the files it writes, what it prints and its exit status.
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "block/bmp_encoder.h"
#include "block/catalogue.h"
#include "landscape.h"
#include "png_image.h"
#include "support/fifo.h"
#include "support/folder.h"
#include "support/temp_dir.h"
#include "tool_run.h"
#include "world/world.h"

namespace {

// One byte a cell: 2048 x 1024 = 2097152 pixels, which equals 128 x 128 x 128. Before them come 54
// bytes of BMP headers and a colour table of 256 entries of 4 bytes, 1078 bytes together.
constexpr std::size_t mapFileSize = 2098230;

std::unique_ptr<World> emptyWorld() { return std::make_unique<World>(BlockRegistry(sequentialSlots())); }

// Binary mode keeps line ends as given, and any earlier content is dropped. The stream closes on
// return, so a tool started afterwards sees the whole text.
void writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// A failure as a player sees it: a non-zero exit, nothing on standard output
// and one line on standard error that names the tool and contains `about`.
void expectOneLineFailure(const ToolRun& run, const std::string& about) {
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(run.out, "");
    const std::vector<std::string> lines = run.errorLines();
    // Guards the accesses to lines[0] below. A failed ASSERT leaves only this helper; the calling
    // test carries on.
    ASSERT_EQ(lines.size(), 1u) << run.err;
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(lines[0].rfind("cubeshore-map: ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(about), std::string::npos) << lines[0];
}

TEST(MapTool, GenerateIsByteForByteTheSameForASeedAndDiffersForAnother) {
    TempDir dir;
    // Seed 7 is used twice, in separate processes, and seed 8 once, so the same three files serve
    // for both the equal and the different case.
    for (const auto& [seed, file] : {std::pair{"7", "a.bmp"}, {"7", "b.bmp"}, {"8", "c.bmp"}}) {
        const ToolRun run = runTool({"generate", "--seed", seed, file}, dir.path());
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, std::string(file) + ": landscape from seed " + seed + "\n");
        EXPECT_EQ(run.err, "");
    }
    const std::string a = readFile(dir.file("a.bmp"));
    EXPECT_EQ(a.size(), mapFileSize);
    // Compared inside EXPECT_TRUE so that a mismatch does not print two strings of 2 MB each.
    EXPECT_TRUE(a == readFile(dir.file("b.bmp")));
    EXPECT_FALSE(a == readFile(dir.file("c.bmp")));
    EXPECT_EQ(folderEntries(dir.path()), (std::vector<std::string>{"a.bmp", "b.bmp", "c.bmp"}))
        << "temporary files left";

    // What the game loads from it is the generated landscape, cell for cell.
    const auto world = emptyWorld();
    ASSERT_TRUE(world->loadFromBMP(dir.file("a.bmp").c_str()));
    // Generates the same landscape inside the test, so the comparison covers the whole path:
    // reading the seed argument, writing the file and loading it as the game does.
    const landscape::Cells cells = landscape::generate(7);
    long wrong = 0;
    for (int x = 0; x < worldSize; ++x)
        for (int y = 0; y < worldSize; ++y)
            for (int z = 0; z < worldSize; ++z)
                wrong += world->getBlock(x, y, z) != cells.at(x, y, z);
    EXPECT_EQ(wrong, 0);
}

TEST(MapTool, WithoutASeedItPicksOneAndSaysWhichSoTheWorldCanBeMadeAgain) {
    TempDir dir;
    const ToolRun first = runTool({"generate", "first.bmp"}, dir.path());
    ASSERT_EQ(first.status, 0) << first.err;
    std::smatch said;
    // The pattern has to match the whole output, so any extra text fails. The group captures the
    // seed as digits, and the test cannot go on without it.
    ASSERT_TRUE(std::regex_match(first.out, said, std::regex("first\\.bmp: landscape from seed ([0-9]+)\n")))
        << first.out;
    // Passes the printed seed back as text. Equal files then prove that the message named the seed
    // really used.
    const ToolRun again = runTool({"generate", "--seed", said[1].str(), "again.bmp"}, dir.path());
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_TRUE(readFile(dir.file("first.bmp")) == readFile(dir.file("again.bmp")));
}

TEST(MapTool, AnExistingFileIsReplacedOnlyWithForce) {
    TempDir dir;
    writeText(dir.file("map.bmp"), "the player's own world");
    // The seed is valid and the folder writable, which leaves the existing file as the reason to
    // refuse. The message must mention the option that allows replacing it.
    expectOneLineFailure(runTool({"generate", "--seed", "1", "map.bmp"}, dir.path()), "--force");
    EXPECT_EQ(readFile(dir.file("map.bmp")), "the player's own world");

    const ToolRun forced = runTool({"generate", "--seed", "1", "--force", "map.bmp"}, dir.path());
    ASSERT_EQ(forced.status, 0) << forced.err;
    EXPECT_EQ(readFile(dir.file("map.bmp")).size(), mapFileSize);
    // The map must be the only entry left, so a replacement that goes through a second file has to
    // clean it up.
    EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"map.bmp"});
}

TEST(MapTool, FlatIsTheWorldOfAFirstStart) {
    TempDir dir;
    const ToolRun run = runTool({"generate", "--flat", "flat.bmp"}, dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string bytes = readFile(dir.file("flat.bmp"));
    ASSERT_EQ(bytes.size(), mapFileSize);
    // Soil (ID 1) in layer 0, the tile of rows 0..127 and columns 0..127; air elsewhere.
    long wrong = 0;
    // Rows are taken in file order. Row 1, column 0 is the byte at 1078 + 2048 = 3126. The cast to
    // an unsigned byte matters where char is signed, since an ID of 255 would otherwise read as
    // -1.
    for (std::size_t row = 0; row < 1024; ++row)
        for (std::size_t column = 0; column < 2048; ++column)
            wrong += std::uint8_t(bytes[1078 + row * 2048 + column]) != (row < 128 && column < 128 ? 1 : 0);
    EXPECT_EQ(wrong, 0);
    // The default colour table: ID 1 is blue 64, green 15, red 3.
    EXPECT_EQ(bytes.substr(54 + 4, 4), std::string("\x40\x0f\x03\x00", 4));
}

// Parses info's "ID  name  cells" lines.
std::map<int, long> countsIn(const std::string& out) {
    std::map<int, long> counts;
    // The heading is 19 characters long with its line end, so reading starts at the first row of
    // the table.
    std::istringstream in(out.substr(out.find("(ID, name, cells):\n") + 19));
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        // The name has to end in a non-space, which leaves the padding to the next part of the
        // pattern while spaces inside a name survive. A row with 26, Oak Log and 5 gives exactly
        // those three parts.
        EXPECT_TRUE(std::regex_match(line, m, std::regex(" *([0-9]+)  (.*[^ ]) +([0-9]+)"))) << line;
        // A line that did not match has already been reported and has no groups to read.
        if (m.empty())
            continue;
        const int id = std::stoi(m[1]);
        // Checks the printed name against the catalogue entry of the printed ID, so a row that
        // pairs the wrong two fails here.
        EXPECT_EQ(m[2].str(), blockCatalogue()[std::size_t(id)].name);
        counts[id] = std::stol(m[3]);
    }
    return counts;
}

TEST(MapTool, InfoCountsAHandMadeMapExactly) {
    TempDir dir;
    const auto world = emptyWorld();
    for (int x = 0; x < worldSize; ++x)
        for (int z = 0; z < worldSize; ++z)
            world->setBlock(x, 0, z, 3); // Stone
    for (int i = 0; i < 10; ++i)
        world->setBlock(i, 1, 5, 2); // Grass
    for (int y = 1; y <= 5; ++y)
        world->setBlock(100, y, 100, 23); // Water
    // Uses the far corner of the world and the largest ID a byte can hold, where an error at the
    // upper limits would show.
    world->setBlock(127, 127, 127, 255);  // Kanji Karada
    // Must follow the loop that lays the floor, which would fill the hole again.
    world->setBlock(0, 0, 0, 0);          // one hole in the floor
    ASSERT_TRUE(world->saveToBMP(dir.file("hand.bmp").c_str()));

    const ToolRun run = runTool({"info", "hand.bmp"}, dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // Compares all the text before the table exactly; the table itself is parsed below.
    EXPECT_EQ(run.out.substr(0, run.out.find("cells by block type")),
              "hand.bmp: the game loads this map\n"
              "file: 2098230 bytes\n"
              "picture: 2048 x 1024 pixels, 8 bits a pixel\n"
              "world: 128 x 128 x 128 cells\n");
    // The floor has 128 x 128 = 16384 cells less the hole, so 16383 of stone. Air is the rest:
    // 2097152 - 16383 - 10 - 5 - 1 = 2080753. Comparing whole maps also fails on a row for a type
    // that does not occur.
    const std::map<int, long> expected{{0, 128L * 128 * 128 - 16383 - 10 - 5 - 1},
                                       {2, 10},
                                       {3, 16383},
                                       {23, 5},
                                       {255, 1}};
    EXPECT_EQ(countsIn(run.out), expected);
}

TEST(MapTool, InfoRefusesATruncatedMapAsTheGameDoes) {
    TempDir dir;
    const auto world = emptyWorld();
    world->generateFlatWorld();
    ASSERT_TRUE(world->saveToBMP(dir.file("whole.bmp").c_str()));
    const std::string whole = readFile(dir.file("whole.bmp"));
    // Cuts only the end, so the headers still announce the full picture while 1000 bytes of its
    // pixels are gone.
    writeText(dir.file("short.bmp"), whole.substr(0, whole.size() - 1000));

    // The game's own loader refuses it, for a reason...
    std::string refusal;
    // Loads into a world of its own and keeps the loader's reason, which the tool's message must
    // repeat word for word below.
    EXPECT_FALSE(emptyWorld()->loadFromBMP(dir.file("short.bmp").c_str(), &refusal));
    ASSERT_FALSE(refusal.empty());
    // ...and info says so in one line, with the very same reason.
    expectOneLineFailure(runTool({"info", "short.bmp"}, dir.path()),
                         "short.bmp: the game does not load this file: " + refusal);
    // While the whole file loads.
    EXPECT_EQ(runTool({"info", "whole.bmp"}, dir.path()).status, 0);
}

// One row of the table below: a label for the failure trace, the arguments to run, and a piece of
// text that the error line must contain.
struct BadInput {
    const char* what;
    std::vector<std::string> args;
    const char* said;
};

TEST(MapTool, BadInputGetsOneClearLineAndANonZeroExit) {
    TempDir dir;
    writeText(dir.file("notes.txt"), "not a map at all\n");
    const BadInput cases[] = {
        {"no command", {}, "no command"},
        {"unknown command", {"draw", "x.bmp"}, "unknown command draw"},
        {"unknown option", {"generate", "--hills", "x.bmp"}, "unknown option --hills"},
        {"seed not a number", {"generate", "--seed", "ten", "x.bmp"}, "--seed"},
        {"seed with no value", {"generate", "x.bmp", "--seed"}, "--seed needs a value"},
        {"no output", {"generate", "--seed", "1"}, "expected one output file"},
        {"output folder missing", {"generate", "--seed", "1", "nowhere/x.bmp"}, "cannot write nowhere/x.bmp"},
        {"info on a missing map", {"info", "missing.bmp"}, "cannot read missing.bmp"},
        {"info on a text file", {"info", "notes.txt"}, "notes.txt: the game does not load"},
        {"render a missing map", {"render", "missing.bmp", "out.png"}, "cannot read missing.bmp"},
        {"render a text file", {"render", "notes.txt", "out.png"}, "notes.txt: the game does not load"},
        // Opening a FIFO to read waits for a writer that never comes.
        {"info on a FIFO", {"info", "pipe.bmp"}, "pipe.bmp: the game does not load this file: is not a regular file"},
        {"render a FIFO", {"render", "pipe.bmp", "out.png"}, "pipe.bmp: the game does not load"},
        {"layer above the world", {"render", "flat.bmp", "out.png", "--layer", "128"}, "--layer"},
        {"scale of zero", {"render", "flat.bmp", "out.png", "--scale", "0"}, "--scale"},
        {"picture folder missing", {"render", "flat.bmp", "out.png", "--img", "nowhere"}, "block pictures at nowhere"},
        {"picture cannot be written",
         {"render", "flat.bmp", "nowhere/out.png", "--img", CUBESHORE_SOURCE_DIR "/img"},
         "cannot write nowhere/out.png"},
    };
    // Several rows render flat.bmp, so it has to exist before the loop. Without it they could fail
    // over a missing map and not over the option they are about.
    ASSERT_EQ(runTool({"generate", "--flat", "flat.bmp"}, dir.path()).status, 0);
    // Opening this must not be attempted by the tool in a way that waits, or the run would hang
    // here instead of failing.
    ASSERT_TRUE(makeFifo(dir.file("pipe.bmp")));
    for (const BadInput& c : cases) {
        SCOPED_TRACE(c.what);
        expectOneLineFailure(runTool(c.args, dir.path()), c.said);
    }
    // Only the three files made by the test itself may remain: no x.bmp, no out.png and no partly
    // written output.
    EXPECT_EQ(folderEntries(dir.path()), (std::vector<std::string>{"flat.bmp", "notes.txt", "pipe.bmp"}))
        << "a failure left a file";
}

TEST(MapTool, HelpListsTheCommands) {
    TempDir dir;
    const ToolRun run = runTool({"--help"}, dir.path());
    EXPECT_EQ(run.status, 0);
    // Looks for each word anywhere in the text, so the help can be reworded or reordered freely as
    // long as these stay in it.
    for (const char* command : {"generate", "render", "info", "--seed", "--flat", "--force", "--layer"})
        EXPECT_NE(run.out.find(command), std::string::npos) << command;
}

// ---------------------------------------------------------------- render

// Without --img, render takes the game's own pictures wherever it is started,
// as the game does: from an empty folder it draws what it draws in the
// repository, whose img/ is the game's.
TEST(MapTool, RenderFromAnEmptyFolderDrawsWhatItDrawsInTheRepository) {
    TempDir dir;
    ASSERT_EQ(runTool({"generate", "--seed", "5", "map.bmp"}, dir.path()).status, 0);
    // Started in the repository, but given paths in the temporary folder for both the map and the
    // picture.
    const ToolRun inRepository =
        runTool({"render", dir.file("map.bmp"), dir.file("repository.png")}, CUBESHORE_SOURCE_DIR);
    ASSERT_EQ(inRepository.status, 0) << inRepository.err;
    std::filesystem::create_directory(dir.file("empty"));
    // Started in a folder with no img beside it, and with relative paths, which must be resolved
    // from there.
    const ToolRun inEmpty = runTool({"render", "../map.bmp", "anywhere.png"}, dir.file("empty"));
    ASSERT_EQ(inEmpty.status, 0) << inEmpty.err;
    const std::string drawn = readFile(dir.file("repository.png"));
    // Two empty files would also be equal, so the first picture has to be of a plausible size
    // before the comparison means anything.
    EXPECT_GT(drawn.size(), 1000u);
    EXPECT_TRUE(readFile(dir.file("empty/anywhere.png")) == drawn);
    EXPECT_EQ(folderEntries(dir.file("empty")), std::vector<std::string>{"anywhere.png"});
}

// Block pictures of one colour each, so the expected pixels follow from the
// rule written in render.h alone.
// With an alpha, the file has 32 bits a pixel.
void paintPicture(const std::string& img, const std::string& folder, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                  int alpha = -1) {
    Picture picture;
    picture.width = picture.height = 8;
    // An 8 x 8 picture has 64 pixels, all alike, so any average over them is the colour itself. A
    // negative alpha stands for an opaque picture without an alpha channel.
    for (int i = 0; i < 64; ++i)
        picture.rgba.insert(picture.rgba.end(), {r, g, b, std::uint8_t(alpha < 0 ? 255 : alpha)});
    // Accepts folders that already exist, which lets a test paint over a picture made by SetUp.
    std::filesystem::create_directories(img + "/" + folder);
    ASSERT_TRUE(writeFileBytes(img + "/" + folder + "/top.bmp", encodeBMP(picture, {alpha < 0 ? 24 : 32, false, 0})));
}

// Channels are ints so that they print as numbers and not as characters. EXPECT_EQ compares with
// the operator below and uses the stream operator for its failure message.
struct Pixel {
    int r, g, b, a;
    bool operator==(const Pixel& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};
std::ostream& operator<<(std::ostream& out, const Pixel& p) {
    return out << "(" << p.r << ", " << p.g << ", " << p.b << ", " << p.a << ")";
}

Pixel pixelAt(const png::Image& image, int x, int y) {
    // Pixels lie row after row, 4 bytes each. In a picture 512 wide, x = 40 and y = 80 give (80 *
    // 512 + 40) * 4 = 164000. The position must lie inside the image, as nothing here checks it.
    const std::uint8_t* p = &image.pixels[(std::size_t(y) * std::size_t(image.width) + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// Gives each test its own folder with four block pictures and a small map of known cells. Since
// GoogleTest runs SetUp for each test, a test may repaint or delete these files without affecting
// the next.
class Render : public testing::Test {
protected:
    void SetUp() override {
        const std::string img = dir.file("pictures");
        paintPicture(img, "stone", 100, 150, 200);
        paintPicture(img, "grass", 0, 200, 0);
        paintPicture(img, "water", 20, 40, 240);
        paintPicture(img, "oak_log", 120, 80, 40);

        const auto world = emptyWorld();
        for (int x = 0; x < worldSize; ++x)
            for (int z = 0; z < worldSize; ++z)
                world->setBlock(x, 0, z, 3); // a stone floor
        // Comes after the floor is laid. The column is then empty from bottom to top and has to
        // come out transparent.
        world->setBlock(100, 0, 100, 0);     // with a hole through it
        world->setBlock(10, 40, 20, 2);      // a grass block high up
        for (int y = 1; y <= 3; ++y)
            world->setBlock(30, y, 40, 23); // water three deep
        world->setBlock(60, 90, 70, 26);    // an oak log
        ASSERT_TRUE(world->saveToBMP(dir.file("hand.bmp").c_str()));
    }

    // Runs the tool on the map from SetUp with the given extra options and returns the decoded
    // picture. Problems are reported with EXPECT, because ASSERT cannot be used in a function that
    // returns a value; callers check the size before they read pixels.
    png::Image render(std::vector<std::string> extra) {
        std::vector<std::string> args{"render", "hand.bmp", "out.png", "--img", "pictures"};
        args.insert(args.end(), extra.begin(), extra.end());
        // No --force is passed, so a second call in the same test would be refused if the first
        // picture were still there.
        std::filesystem::remove(dir.file("out.png")); // each picture drawn afresh
        const ToolRun run = runTool(args, dir.path());
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        const std::string bytes = readFile(dir.file("out.png"));
        std::string error;
        png::Image image = png::decode({bytes.begin(), bytes.end()}, &error);
        EXPECT_FALSE(image.empty()) << error;
        return image;
    }

    TempDir dir;
};

// Channel * factor, rounded and held at 255.
Pixel shade(int r, int g, int b, double factor) {
    // Rounds before limiting, and leaves alpha at 255. Stone (100, 150, 200) at factor 0.7 becomes
    // (70, 105, 140).
    auto c = [factor](int v) { return int(std::min(255.0, std::round(v * factor))); };
    return {c(r), c(g), c(b), 255};
}

TEST_F(Render, FromAboveEachColumnShowsItsHighestBlockShadedByHeight) {
    const png::Image image = render({});
    ASSERT_EQ(image.width, 512); // 4 x 4 pixels a cell unless asked otherwise
    ASSERT_EQ(image.height, 512);
    // Here x and z are cell coordinates; the loop below turns them into pixels.
    struct Expected {
        const char* what;
        int x, z;
        Pixel colour;
    };
    // Worked out, the grass is (0, 239, 0), the floor in shadow (54, 81, 108), the water (15, 30,
    // 178) and the log (193, 129, 64). The height difference adds or takes at most four steps of
    // 0.04, so a rise of 40 brightens no more than a rise of 4.
    const Expected cases[] = {
        // Stone at y = 0 on level ground: (84 + 0) / 120 = 0.7.
        {"level floor", 50, 50, shade(100, 150, 200, 0.7)},
        {"corner of the world", 0, 0, shade(100, 150, 200, 0.7)},
        // Grass at y = 40 rising 40 above its north-west neighbour: 124 / 120 + 0.04 * 4.
        {"grass high up", 10, 20, shade(0, 200, 0, 124.0 / 120 + 0.16)},
        // Floor in the shadow of that block: 0.7 - 0.04 * 4.
        {"south-east of the block", 11, 21, shade(100, 150, 200, 0.7 - 0.16)},
        // Water at y = 3, three deep: (87 / 120 + 0.04 * 3) * (1 - 0.06 * 2).
        {"water", 30, 40, shade(20, 40, 240, (87.0 / 120 + 0.12) * 0.88)},
        // An oak log at y = 90: 174 / 120 + 0.16, held at 255.
        {"oak log", 60, 70, shade(120, 80, 40, 174.0 / 120 + 0.16)},
        {"the hole", 100, 100, {0, 0, 0, 0}},
    };
    for (const Expected& c : cases)
        for (const auto& [dx, dy] : {std::pair{0, 0}, {3, 3}, {1, 2}})
            EXPECT_EQ(pixelAt(image, c.x * 4 + dx, c.z * 4 + dy), c.colour) << c.what;
}

TEST_F(Render, OneLayerShowsThatLayersBlocksUnshaded) {
    // At scale 1 a pixel is a cell, so the positions below are cell coordinates.
    const png::Image ground = render({"--layer", "0", "--scale", "1"});
    ASSERT_EQ(ground.width, 128);
    EXPECT_EQ(pixelAt(ground, 50, 50), (Pixel{100, 150, 200, 255}));
    EXPECT_EQ(pixelAt(ground, 10, 20), (Pixel{100, 150, 200, 255})) << "the grass above shows through";
    EXPECT_EQ(pixelAt(ground, 100, 100), (Pixel{0, 0, 0, 0}));

    // Layer 2 is inside the water, which fills layers 1 to 3. The stone floor two layers down must
    // not show through, so the other column stays transparent.
    const png::Image water = render({"--layer", "2", "--scale", "1"});
    EXPECT_EQ(pixelAt(water, 30, 40), (Pixel{20, 40, 240, 255}));
    EXPECT_EQ(pixelAt(water, 50, 50), (Pixel{0, 0, 0, 0}));
}

// Many writers leave a 32-bit file's fourth byte 0: such a picture has its
// colour, where a picture with alpha of its own has the colour of the pixels that show.
TEST_F(Render, APictureWithAlphaZeroEverywhereHasItsColour) {
    // Repaints the stone with the same colour but an alpha of 0 in all its pixels; the rendered
    // block must still be opaque.
    paintPicture(dir.file("pictures"), "stone", 100, 150, 200, 0);
    EXPECT_EQ(pixelAt(render({"--layer", "0", "--scale", "1"}), 50, 50), (Pixel{100, 150, 200, 255}));

    Picture halves{8, 8, {}};
    // The index modulo 8 is the column, so the left half is invisible red and the right half
    // opaque (10, 20, 30). An average over all pixels would give a red of (250 + 10) / 2 = 130,
    // while counting only the visible ones gives 10.
    for (int i = 0; i < 64; ++i)
        halves.rgba.insert(halves.rgba.end(), i % 8 < 4 ? std::initializer_list<std::uint8_t>{250, 0, 0, 0}
                                                        : std::initializer_list<std::uint8_t>{10, 20, 30, 255});
    ASSERT_TRUE(writeFileBytes(dir.file("pictures/stone/top.bmp"), encodeBMP(halves, {32, false, 0})));
    EXPECT_EQ(pixelAt(render({"--layer", "0", "--scale", "1"}), 50, 50), (Pixel{10, 20, 30, 255}));
}

TEST_F(Render, AMissingPictureOfAUsedTypeIsNamed) {
    // The map contains water, so this picture is needed. The message must name the exact file, and
    // no picture may be left behind.
    std::filesystem::remove(dir.file("pictures/water/top.bmp"));
    const ToolRun run = runTool({"render", "hand.bmp", "out.png", "--img", "pictures"}, dir.path());
    expectOneLineFailure(run, "pictures/water/top.bmp");
    EXPECT_FALSE(fileExists(dir.file("out.png")));
}

// Arranged like BadInput: trace label, arguments and the text expected in the error line.
struct Overwrite {
    const char* what;
    std::vector<std::string> args;
    const char* said;
};

TEST_F(Render, NeverWritesOverItsOwnMapNorAnExistingFileUnasked) {
    writeText(dir.file("old.png"), "a picture the player keeps");
    // The link's target is relative and is resolved from the folder that holds the link, so it
    // reaches the map beside it.
    std::filesystem::create_symlink("hand.bmp", dir.file("link.png"));
    // A hard link is a second name for the same file and has no target to follow, so comparing
    // resolved paths cannot reveal it.
    std::filesystem::create_hard_link(dir.file("hand.bmp"), dir.file("hard.png"));
    // Needed to spell a path that leaves the folder and comes back: different text, same map.
    const std::string folderName = std::filesystem::path(dir.path()).filename().string();
    const Overwrite cases[] = {
        {"an existing picture", {"render", "hand.bmp", "old.png"}, "old.png already exists; add --force"},
        {"the map itself", {"render", "hand.bmp", "hand.bmp"}, "is the map hand.bmp itself"},
        {"the map itself, forced", {"render", "--force", "hand.bmp", "hand.bmp"}, "is the map hand.bmp itself"},
        {"the map by another path", {"render", "hand.bmp", "../" + folderName + "/./hand.bmp", "--force"}, "itself"},
        {"a symbolic link to the map", {"render", "hand.bmp", "link.png", "--force"}, "link.png is the map"},
        {"a hard link to the map", {"render", "hand.bmp", "hard.png", "--force"}, "hard.png is the map"},
        {"the map through a link", {"render", "link.png", "hand.bmp", "--force"}, "hand.bmp is the map link.png"},
    };
    // Map and folder listing are recorded once before the loop and compared after each case, so
    // damage is reported under the case that caused it.
    const std::string map = readFile(dir.file("hand.bmp"));
    const std::vector<std::string> before = folderEntries(dir.path());
    for (const Overwrite& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = c.args;
        // Adds the test's own pictures, so that a refusal cannot come from block pictures that
        // were not found.
        args.insert(args.end(), {"--img", "pictures"});
        expectOneLineFailure(runTool(args, dir.path()), c.said);
        EXPECT_TRUE(readFile(dir.file("hand.bmp")) == map) << "the map was changed";
        EXPECT_EQ(readFile(dir.file("old.png")), "a picture the player keeps");
        // A link replaced by an ordinary file would keep its name in the listing, so its kind is
        // checked separately.
        EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.png")));
        EXPECT_EQ(folderEntries(dir.path()), before);
    }
}

TEST_F(Render, WithForceAnExistingPictureIsReplacedWhole) {
    writeText(dir.file("old.png"), "an old picture");
    const ToolRun run = runTool({"render", "--force", "hand.bmp", "old.png", "--img", "pictures"}, dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string bytes = readFile(dir.file("old.png"));
    std::string error;
    // Decoding the result proves that the old text was replaced by a complete picture and not
    // merely written over in part.
    const png::Image image = png::decode({bytes.begin(), bytes.end()}, &error);
    ASSERT_FALSE(image.empty()) << error;
    EXPECT_EQ(image.width, 512);
    // The block pictures' folder belongs to the fixture; apart from it only the map and the new
    // picture may be present.
    EXPECT_EQ(folderEntries(dir.path()), (std::vector<std::string>{"hand.bmp", "old.png", "pictures"}))
        << "temporary files left";
}

} // namespace
