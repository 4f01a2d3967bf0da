// The play fuzzer's input: bytes read as the world a game starts from and a
// sequence of player actions. Every byte string reads as some game (bytes
// past the end read as 0), so that every mutation is one. Pure: no game, no GL.
//
// Layout: byte 0 b0 is the start world (b0 % 5) and the copy of unsaved
// changes that an earlier game left in the folder before this one starts:
// which ((b0 / 5) % 4, leftCopyKinds: none, one made from this map, one
// made from another map, one that records nothing) and under which name
// ((b0 / 20) % 3: the shared name, set aside, a second game's). Byte 1 b1
// is which generated seed (b1 % generatedSeedCount, for a generated world
// only) and what the copy changed from the start world (b1 / 4 % 4 + 1
// cells, to block leftCopyBlocks[b1 / 16 % 8]; and for a copy of another
// map, which other map: b1 / 128). Bytes 0 to 4 and 0 to 3, as the first
// seeds had them, are those worlds with no copy. b0 / 60 % 4 is what else
// the folder holds (LeftFolder): nothing else; the copy's game still runs
// and holds its lock; its game held the lock and has ended; several copies
// of other times beside it. Then actions. An action is
// one opcode byte, whose range says the kind (actionKinds), and the kind's
// parameter bytes:
//   key down / up   one byte: keyTable index (mod its size); the last entry
//                   takes the next byte as the character itself
//   click           one byte: the button (mod 5: left, middle, right, wheel
//   button down/up  up, wheel down), then a point
//   move            one byte m: m < 64 a small move (dx = m % 8 - 4,
//                   dy = m / 8 % 8 - 4); m < 128 two signed bytes; m < 192
//                   two signed 16-bit little-endian values; else to a point
//   steps           one byte s: s < 192 (s % 12 + 1) steps of 1/60 s;
//                   s < 240 (s - 191) quarter seconds; else (s - 239) minutes
//   focus click     the keyboard goes to another window, then a click of a
//                   window manager that focuses on click brings it back:
//                   one byte, the button (mod 3: left, middle, right), a
//                   point, and one byte t: the press reaches the game after
//                   its idle saw the keyboard back (t even) or before (odd),
//                   (t / 2) / 128 s of game time apart
//   hide and show   the window unmapped and mapped again (minimised and
//                   restored, another workspace and back): one byte h: the
//                   game sees it hidden before it shows again (h odd) or
//                   both at once; the keyboard is given back as it shows
//                   (h / 2 even) if the game had it, or stays elsewhere
//   focus return    the keyboard comes back through an activation (Alt+Tab,
//                   the task bar), no click; then a click some time later:
//                   one byte, the button (mod 3), a point, and one byte t:
//                   the game's idle sees the keyboard back before the press
//                   (t even) or not, (t / 2) / 128 s of game time later
//   key held back   a key held down while the keyboard goes to another
//                   window and comes back by an activation: one byte k, the
//                   key heldKeys[k % 8]; the game's idle sees the keyboard
//                   away before it comes back (k / 8 odd) or not; then the
//                   server repeats the key, and it is let go
//   stall           inputs queued while the game does not run (a slow save,
//                   SIGSTOP), heard in one batch in the server's order: one
//                   byte n, (n % 6 + 2) inputs, each one byte e: e % 4 is the
//                   keyboard to another window (0), back by an activation (1),
//                   a press and release of button (e / 4) % 3 at a point (2,
//                   then a point; one that brings the keyboard back if it is
//                   away), a small move (3: dx = e / 4 % 8 - 4, dy = e / 32 - 4)
//   resize          the window made another size from outside: two 16-bit
//                   little-endian values w and h, the size 1 + w % 2000 by
//                   1 + (h % 32768) % 1600, by a window manager that keeps
//                   it (h >= 32768) or with none, which the game asks for
//                   800 x 600 back
//   another save    another game saves its own world over map.bmp, with
//                   the game's own saver: one byte r, the world map.bmp
//                   held with one cell (r % 4 of four near the start point)
//                   made block r / 4 % 8 of the copies' blocks
//   map replaced    a tool writes another world at map.bmp: one byte r,
//                   generated seed r % generatedSeedCount
//   copy renamed    the player renames a copy of another time to
//                   map.unsaved.bmp: one byte r, its world map.bmp's with
//                   one cell changed as for another save
//   second game     one byte r: a second game starts in the folder and
//                   writes its copy (map.bmp's world with a cell changed as
//                   for another save, by r / 2), holding its lock (r even);
//                   or the second game that runs ends (r odd)
//   copies left     copies of other times appear in the folder at once (as
//                   left at start, leftFolderKinds): one byte r, its world
//                   changed as for another save
//   write refused   one byte r: the file at the game's copy made immutable,
//                   a copy not the game's to replace (r even; one of another
//                   time put there first if there is none), or the folder
//                   made to refuse new files for (r / 2 % 16 + 1) seconds of
//                   play, then to take them again (r odd)
//   idle, frame, focus lost, focus back: no parameter
// A point is one byte p: p < 64 near the crosshair (400 + p % 8 - 4,
// 300 + p / 8 - 4); p < 192 a spot of a screen's panel ((p - 64) / 4 picks
// the panel among those of every screen, p % 4 the spot: its centre, its
// bottom-left or top-right corner, or just past that); p < 255 a place on
// the window's edges (windowSpots); 255 any point, two signed 16-bit values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class StartWorld { flat, generated, stone, walled, cave };
constexpr int startWorldCount = 5;
constexpr int generatedSeedCount = 4;
const char* startWorldName(StartWorld world);

// The copy of unsaved changes an earlier game left: none; one made from the
// map the game starts from; one made from another map (the title then says
// the map has changed); one that records no map, as an older game's.
enum class LeftCopy { none, thisMap, anotherMap, noRecord };
constexpr int leftCopyKinds = 4;
// Its name: "map.unsaved.bmp"; set aside ("map.unsaved-YYYYMMDD-HHMMSS.bmp");
// a second game's that no longer runs ("map.unsaved-YYYYMMDD-HHMMSS-pNNNN.bmp").
enum class LeftCopyName { shared, setAside, secondGame };
constexpr int leftCopyNames = 3;
// What else is there at start: nothing; the copy left is a game's that
// still runs (it wrote the copy and holds its lock); its game held the lock
// and ended before this one started; more copies left beside it (one under
// a set-aside name with a number, one that does not load, one made from
// another map).
enum class LeftFolder { plain, gameRuns, gameEnded, severalCopies };
constexpr int leftFolderKinds = 4;
// The blocks the copy puts where the start world has others.
extern const int leftCopyBlocks[8];
const char* leftCopyName(LeftCopy copy);

enum class ActionKind {
    keyDown,
    keyUp,
    click,
    buttonDown,
    buttonUp,
    move,
    steps,
    idle,
    frame,
    focusLost,
    focusBack,
    keyHeldBack,
    focusReturn,
    stall,
    focusClick,
    otherSave,
    mapReplaced,
    copyRenamed,
    hideShow,
    resize,
    secondGame,
    copiesLeft,
    writeRefused
};
constexpr int actionKindCount = 23;

// Each kind's share of the 256 opcodes. A new kind takes opcodes that the
// committed seeds do not use (they use each kind's first), from next to the
// end, so that they read as before.
struct KindShare {
    ActionKind kind;
    int opcodes;
    const char* name;
};
extern const KindShare actionKinds[actionKindCount];

// A key as GLUT reports it: a character to the keyboard callbacks, or a
// special key (GLUT_KEY_*) to the special ones.
struct PlayKey {
    bool special = false;
    int code = 0;
};
// Every key the game acts on (with Shift and Ctrl), keys it only holds, and
// others; the last entry stands for any character.
extern const std::vector<PlayKey> keyTable;
std::string describeKey(const PlayKey& key);

// The keys a key held back holds: the walk and jump, and E, Q, Esc, which act once.
extern const unsigned char heldKeys[8];

// The GLUT buttons, wheel notches included, by their parameter value.
extern const int playButtons[5];
const char* buttonName(int button);

// Window pixels in GLUT's coordinates (y downwards).
struct WindowSpot {
    int x, y;
};
extern const std::vector<WindowSpot> windowSpots;

struct PointChoice {
    enum Kind { nearCrosshair, panel, edge, any } kind = nearCrosshair;
    int a = 0, b = 0; // crosshair offset / panel and spot / edge index / the point
};

// One input of a stall, queued while the game does not run.
struct QueuedInput {
    enum Kind { keyboardAway, keyboardBack, press, move } kind = move;
    int button = 0; // press: 0 left, 1 middle, 2 right
    PointChoice point;
    int dx = 0, dy = 0; // move
};

struct Action {
    ActionKind kind = ActionKind::idle;
    PlayKey key;
    int button = 0;
    PointChoice point;
    bool toPoint = false; // a move to `point` rather than by (dx, dy)
    int dx = 0, dy = 0;
    double seconds = 0;              // for steps; for a focus click, from the keyboard's return to the press
    bool pressFirst = false;         // focus click: the press reaches the game before its idle sees the keyboard
    bool hiddenSeen = false;         // hide and show: the game sees the window hidden before it shows
    bool keyboardBack = false;       // hide and show: the keyboard is given back as it shows
    int width = 800, height = 600;   // resize
    bool managed = false;            // resize: by a window manager that keeps the size
    int fileChoice = 0;              // another save, map replaced, copy renamed, the folder's: which world
    bool awaySeen = false;           // key held back: the game's idle sees the keyboard away
    bool idleFirst = false;          // focus return: the game's idle sees the keyboard back before the press
    std::vector<QueuedInput> queued; // stall
};

struct PlayInput {
    StartWorld world = StartWorld::flat;
    int seedIndex = 0;
    LeftCopy copy = LeftCopy::none;
    LeftCopyName copyName = LeftCopyName::shared;
    LeftFolder folder = LeftFolder::plain;
    int copyCellCount = 1, copyBlock = 0, otherMap = 0;
    std::vector<Action> actions;
};

// At most `maxActions` actions are read, of which at most `maxFrames` frames:
// a frame opcode past those reads as idle, so that no input of the longest
// kind takes many times as long as the others.
PlayInput decodePlay(const std::uint8_t* data, std::size_t size, std::size_t maxActions, std::size_t maxFrames);

// Writing inputs (the committed seeds): each call appends one action.
class PlayWriter {
public:
    PlayWriter(StartWorld world, int seedIndex, LeftCopy copy = LeftCopy::none,
               LeftCopyName name = LeftCopyName::shared, int change = 0, LeftFolder folder = LeftFolder::plain);
    const std::vector<std::uint8_t>& bytes() const { return out; }

    PlayWriter& keyDown(unsigned char character);
    PlayWriter& keyUp(unsigned char character);
    PlayWriter& specialDown(int glutKey);
    PlayWriter& specialUp(int glutKey);
    PlayWriter& key(unsigned char character) { return keyDown(character).keyUp(character); }
    // Button parameter values: 0 left, 1 middle, 2 right, 3 wheel up, 4 wheel down.
    PlayWriter& clickAtCrosshair(int button);
    PlayWriter& clickOnPanel(int button, int panel);
    PlayWriter& clickAt(int button, int x, int y);
    PlayWriter& move(int dx, int dy);
    PlayWriter& steps(int count); // in calls of up to 12 steps
    PlayWriter& frame();
    PlayWriter& focusLost();
    PlayWriter& focusBack();
    // `delay64`: 64ths of a second between the keyboard's return and the press.
    PlayWriter& focusClick(int button, int panel, bool pressFirst, int delay64);
    PlayWriter& hideAndShow(bool hiddenSeen, bool keyboardBack);
    PlayWriter& resize(int width, int height, bool managed); // 1..2000 x 1..1600
    PlayWriter& otherSave(int choice);
    PlayWriter& mapReplaced(int choice);
    PlayWriter& copyRenamed(int choice);
    PlayWriter& secondGameStarts(int choice);
    PlayWriter& secondGameEnds();
    PlayWriter& copiesLeft(int choice);
    PlayWriter& copyNotOurs(int choice);    // the file at the game's copy made immutable
    PlayWriter& writesRefused(int seconds); // 1..16
    // `key` (one of heldKeys) held while the keyboard goes away and comes back.
    PlayWriter& keyHeldBack(unsigned char key, bool awaySeen);
    // Alt+Tab-like: the keyboard back with no click, a click `delay64` 64ths of a second later.
    PlayWriter& focusReturn(int button, int panel, bool idleFirst, int delay64);
    // A stall: the inputs (2 to 7) queued, a press's point on `panel`'s centre.
    struct Queued {
        QueuedInput::Kind kind;
        int button = 0, panel = 0; // press
        int dx = 0, dy = 0;        // move, -4..3 and -4..3
    };
    PlayWriter& stall(const std::vector<Queued>& inputs);

private:
    PlayWriter& op(ActionKind kind);
    PlayWriter& keyOp(ActionKind kind, const PlayKey& key);
    PlayWriter& fileOp(ActionKind kind, int choice);
    void put16(int value);
    std::vector<std::uint8_t> out;
};
