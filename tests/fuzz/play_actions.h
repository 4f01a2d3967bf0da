// The play fuzzer's input: bytes read as the world a game starts from and a
// sequence of player actions. Every byte string reads as some game (bytes
// past the end read as 0), so that every mutation is one. Pure: no game, no GL.
//
// Layout: byte 0 the start world (mod 5), byte 1 which generated seed
// (mod generatedSeedCount, for a generated world only), then actions. An
// action is one opcode byte, whose range says the kind (actionKinds), and
// the kind's parameter bytes:
//   key down / up   one byte: keyTable index (mod its size); the last entry
//                   takes the next byte as the character itself
//   click           one byte: the button (mod 5: left, middle, right, wheel
//   button down/up  up, wheel down), then a point
//   move            one byte m: m < 64 a small move (dx = m % 8 - 4,
//                   dy = m / 8 % 8 - 4); m < 128 two signed bytes; m < 192
//                   two signed 16-bit little-endian values; else to a point
//   steps           one byte s: s < 192 (s % 12 + 1) steps of 1/60 s;
//                   s < 240 (s - 191) quarter seconds; else (s - 239) minutes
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

enum class ActionKind { keyDown, keyUp, click, buttonDown, buttonUp, move, steps, idle, frame, focusLost, focusBack };

// Each kind's share of the 256 opcodes, in the order of ActionKind.
struct KindShare {
    ActionKind kind;
    int opcodes;
    const char* name;
};
extern const KindShare actionKinds[11];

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

struct Action {
    ActionKind kind = ActionKind::idle;
    PlayKey key;
    int button = 0;
    PointChoice point;
    bool toPoint = false; // a move to `point` rather than by (dx, dy)
    int dx = 0, dy = 0;
    double seconds = 0; // for steps
};

struct PlayInput {
    StartWorld world = StartWorld::flat;
    int seedIndex = 0;
    std::vector<Action> actions;
};

// At most `maxActions` actions are read, of which at most `maxFrames` frames:
// a frame opcode past those reads as idle, so that no input of the longest
// kind takes many times as long as the others.
PlayInput decodePlay(const std::uint8_t* data, std::size_t size, std::size_t maxActions, std::size_t maxFrames);

// Writing inputs (the committed seeds): each call appends one action.
class PlayWriter {
public:
    PlayWriter(StartWorld world, int seedIndex);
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

private:
    PlayWriter& op(ActionKind kind);
    PlayWriter& keyOp(ActionKind kind, const PlayKey& key);
    void put16(int value);
    std::vector<std::uint8_t> out;
};
