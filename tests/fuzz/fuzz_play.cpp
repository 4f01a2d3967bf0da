// Random play: each input is a start world, the copy of unsaved changes an
// earlier game left beside it, and a sequence of player actions
// (play_actions.h), played through the game's own callbacks (keys, clicks,
// pointer motion, idle, frames) on the real world, player, screens,
// inventory and recovery copy, with a real GL context on an X server of the
// fuzzer's own.
// After every action the rules below are checked, and after every one of
// idle's steps that the player went into or through no solid block (the
// game's step watcher); a broken one prints the sequence that broke it and
// aborts, as a sanitizer report does. A click that changes a cell is held
// against a ray walk of the fuzzer's own, and a resize goes through the
// game's real reshape and picture placement.
//
// Time is the fuzzer's: the game's clock is replaced and moved on by the
// steps, so nothing waits. Pointer motion goes through the X server (the
// pointer is moved there, and the motion events it sends the window reach
// the game's motion callback as GLUT would hand them over), so the game's
// warps and its confinement of the pointer are the server's real ones.
// Keys and clicks are handed to the callbacks directly, at the pointer.
//
// Two kinds of other process share the folder: second games (the game's
// recovery in processes of their own, forked by a small starter process),
// and "End", which runs in a fork of the fuzzer and exits it as the game
// does (see endInAChild). Neither speaks to the X server.
//
// Given a file rather than a folder (to replay a crash), it prints each
// action before playing it.
#include <fcntl.h>
#include <sys/file.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <cmath>
#include <csignal>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "block/bmp_encoder.h"
#include "block/data_folder.h"
#include "files/safe_write.h"
#include "files/whole_file.h"
#include "game/clicks.h"
#include "game/frame.h"
#include "game/fresh_game.h"
#include "game/game.h"
#include "game/key_actions.h"
#include "game/loop.h"
#include "game/mouse_look.h"
#include "game/pointer_capture.h"
#include "game/recovery.h"
#include "game/screens.h"
#include "game/step_clock.h"
#include "landscape.h"
#include "play_actions.h"
#include "play_panels.h"
#include "recovery/origin.h"
#include "recovery/schedule.h"
#include "recovery/unsaved_changes.h"
#include "support/immutable_file.h"
#include "window/driver_pin.h"
#include "window/x_window.h"
#include "world/map_file.h"
#include "world/raycast.h"

// After the game's headers, whose names Xlib's macros would clash with.
#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace {

// The longest input takes a few seconds (frames cost some 10 to 25 ms each,
// the rest well under one), far below libFuzzer's -timeout even on a slow,
// busy machine: only a hang reaches that.
constexpr std::size_t maxActionsPerInput = 1500, maxFramesPerInput = 64;
// The generated worlds a byte of the input chooses among.
constexpr std::uint64_t generatedSeeds[generatedSeedCount] = {20261214, 1, 77, 4242};

// ---------------------------------------------------------------- the display

pid_t ownServer = 0;

// An Xvfb of this process's own, so that its focus, pointer and grabs are the
// fuzzer's alone and nothing else on a shared display moves them. It ends
// with the fuzzer, however that ends.
std::string startOwnDisplay() {
    int ready[2];
    if (::pipe(ready) != 0)
        return "";
    const pid_t parent = ::getpid();
    ownServer = ::fork();
    if (ownServer == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(1);
        ::close(ready[0]);
        const int quiet = ::open("/dev/null", O_WRONLY);
        ::dup2(quiet, 1);
        ::dup2(quiet, 2);
        const std::string fd = std::to_string(ready[1]);
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                 "-noreset", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(ready[1]);
    std::string number;
    char c;
    while (::read(ready[0], &c, 1) == 1 && c != '\n')
        number += c;
    ::close(ready[0]);
    return number.empty() ? "" : ":" + number;
}

void stopOwnDisplay() {
    glutExit(); // the window and its GL context back, so that the driver frees what it holds
    if (ownServer > 0) {
        ::kill(ownServer, SIGTERM);
        ::waitpid(ownServer, nullptr, 0);
    }
}

std::string scratchFolder;

void unfreezeAll();

void removeScratchFolder() {
    unfreezeAll(); // what the fuzzer made immutable goes with the rest
    std::error_code ignored;
    if (!scratchFolder.empty())
        std::filesystem::remove_all(scratchFolder, ignored);
}

Display* harnessX = nullptr;   // the fuzzer's own connection: the player's hand on the pointer and focus
std::vector<int> statusesSeen; // the window statuses GLUT handed the game, for the record
Display* gameX() { return glXGetCurrentDisplay(); }
Window gameWindow() { return Window(glXGetCurrentDrawable()); }

// ---------------------------------------------------------------- the clock

double now = 1000;
double fuzzClock() { return now; }

// ---------------------------------------------------------------- what the game does, watched

struct Cell {
    int x, y, z;
    bool operator<(const Cell& o) const { return x != o.x ? x < o.x : y != o.y ? y < o.y : z < o.z; }
    bool operator==(const Cell& o) const { return x == o.x && y == o.y && z == o.z; }
};

std::vector<Cell> noted; // the cells reported to the recovery copy during the action

// The buttons pressed during the action (their actions are watched: see putGameBack).
bool savePressed = false, endPressed = false, recoverPressed = false, startPressed = false;

} // namespace

namespace {

void checkStep(const Player& start, const Player& end);
std::string resizeWindow(const Action& action);
bool writeDueNow();
void checkWriteTiming(bool due, int writesBefore, const std::string& pathBefore);
void editMade();
void unfreezeAll();
void startSecondGameStarter();
void putFolderBack();
void keepRealEnd();
void checkOffer();
void startTrackingWorlds();
std::string statusText();

void noteCellChanged(int x, int y, int z, int id);

// ---------------------------------------------------------------- the worlds

const MapCells& startCells(StartWorld kind, int seedIndex) {
    static std::map<std::pair<int, int>, MapCells> made;
    const auto key = std::make_pair(int(kind), kind == StartWorld::generated ? seedIndex : 0);
    auto found = made.find(key);
    if (found != made.end())
        return found->second;
    World builder{BlockRegistry(sequentialSlots())};
    const int stone = 3, water = 23, lava = 24;
    auto fill = [&](int x0, int x1, int y0, int y1, int z0, int z1, int id) {
        for (int x = x0; x <= x1; ++x)
            for (int y = y0; y <= y1; ++y)
                for (int z = z0; z <= z1; ++z)
                    builder.setBlock(x, y, z, id);
    };
    const int last = worldSize - 1;
    switch (kind) {
    case StartWorld::flat:
        builder.generateFlatWorld();
        break;
    case StartWorld::generated: {
        const landscape::Cells cells = landscape::generate(generatedSeeds[seedIndex]);
        for (int x = 0; x < worldSize; ++x)
            for (int y = 0; y < worldSize; ++y)
                for (int z = 0; z < worldSize; ++z)
                    builder.setBlock(x, y, z, cells.at(x, y, z));
        break;
    }
    case StartWorld::stone: // Start lifts the player onto the ceiling
        fill(0, last, 0, last, 0, last, stone);
        break;
    case StartWorld::walled: // every face of the world's cube, the player inside
        fill(0, last, 0, 0, 0, last, stone);
        fill(0, last, last, last, 0, last, stone);
        fill(0, 0, 0, last, 0, last, stone);
        fill(last, last, 0, last, 0, last, stone);
        fill(0, last, 0, last, 0, 0, stone);
        fill(0, last, 0, last, last, last, stone);
        break;
    case StartWorld::cave: // stone, a room at the spawn, tunnels out to every side and a shaft to the sky
        fill(0, last, 0, last, 0, last, stone);
        fill(58, 70, 14, 21, 58, 70, 0);
        fill(0, last, 14, 16, 63, 65, 0);
        fill(63, 65, 14, 16, 0, last, 0);
        fill(63, 65, 14, last, 63, 65, 0);
        fill(66, 70, 14, 14, 66, 70, water);
        fill(58, 60, 14, 14, 66, 68, lava);
        break;
    }
    MapCells cells;
    builder.copyCells(cells);
    return made.emplace(key, std::move(cells)).first->second;
}

// Each start world is built, loaded and given its lists once, and kept:
// the worlds a game is played in are put back cell by cell after it, so that
// only its edited chunks need new lists the next time.
struct KeptWorld {
    std::unique_ptr<World> world;
    // The cells as they should be, chunk by chunk in the chunks' own layout.
    std::vector<std::array<int, cellsPerChunk>> expected = std::vector<std::array<int, cellsPerChunk>>(chunkCount);
    // Which chunks' lists were made from the start world's cells, theirs and
    // their neighbours': once the cells are put back, such a chunk needs no
    // new lists, though a game marked it (as "Recover" marks every chunk).
    std::bitset<chunkCount> listsOfStart;
};
std::map<std::pair<int, int>, KeptWorld> keptWorlds;
World* worldOfTheAtlas = nullptr; // made as start-up makes it; its block types are every kept world's
KeptWorld* playing = nullptr;
std::vector<std::pair<Cell, int>> changedInRun; // each cell's first change: the cell and what it held
std::pair<int, int> mapWrittenFor{-1, -1};      // the start world map.bmp was last written with
struct stat mapAsWritten {};
// map.bmp as it is: its bytes (none when there is no map.bmp) and what a copy
// made from it records.
std::vector<std::uint8_t> mapBytes;
MapOrigin mapOrigin;
struct stat mapAtStart {};
bool mapThereAtStart = false;

std::array<int, cellsPerChunk>& expectedChunk(const Chunk& chunk) {
    return playing->expected[std::size_t(chunkNumber(chunk.chunkX, chunk.chunkY, chunk.chunkZ))];
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_ino == b.st_ino && a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
           a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

bool mapStat(struct stat& info) { return ::stat(mapFileName, &info) == 0; }

// The start world as the game meets it at start-up: loaded from map.bmp,
// or, with no map.bmp, the flat world of a first start.
void startFrom(StartWorld kind, int seedIndex) {
    if (playing) {
        for (auto change = changedInRun.rbegin(); change != changedInRun.rend(); ++change) {
            const Cell& c = change->first;
            world->setBlock(c.x, c.y, c.z, change->second);
            expectedChunk(world->chunkAt(c.x / chunkSize, c.y / chunkSize, c.z / chunkSize))[std::size_t(
                cellIndex(c.x % chunkSize, c.y % chunkSize, c.z % chunkSize))] = change->second;
        }
        for (auto& plane : world->chunks)
            for (auto& row : plane)
                for (auto& chunk : row)
                    if (playing->listsOfStart[std::size_t(chunkNumber(chunk->chunkX, chunk->chunkY, chunk->chunkZ))])
                        chunk->dirty = false;
    }
    changedInRun.clear();

    const auto key = std::make_pair(int(kind), kind == StartWorld::generated ? seedIndex : 0);
    struct stat info {};
    if (kind == StartWorld::flat) {
        std::filesystem::remove(mapFileName);
        mapBytes.clear();
        mapOrigin = MapOrigin();
        mapOrigin.kind = MapOrigin::Kind::noFile;
    } else if (key != mapWrittenFor || !mapStat(info) || !sameFile(info, mapAsWritten)) {
        mapBytes = encodeMapFile(startCells(kind, seedIndex));
        if (!writeFileAtomically(mapFileName, mapBytes) || !mapStat(mapAsWritten)) {
            std::fprintf(stderr, "play fuzzer: cannot write %s\n", mapFileName);
            std::abort();
        }
        mapOrigin = originOfBytes(mapBytes.data(), mapBytes.size());
        mapWrittenFor = key;
    }
    KeptWorld& kept = keptWorlds[key];
    if (!kept.world) {
        kept.world = std::make_unique<World>(BlockRegistry(worldOfTheAtlas->registry));
        if (kind == StartWorld::flat)
            kept.world->generateFlatWorld();
        else if (!kept.world->loadFromBMP(mapFileName)) {
            std::fprintf(stderr, "play fuzzer: the game refused its start world\n");
            std::abort();
        }
        for (auto& plane : kept.world->chunks)
            for (auto& row : plane)
                for (auto& chunk : row)
                    std::memcpy(kept.expected[std::size_t(chunkNumber(chunk->chunkX, chunk->chunkY, chunk->chunkZ))]
                                    .data(),
                                chunk->blocks, sizeof chunk->blocks);
    }
    playing = &kept;
    world = kept.world.get();
}

// Every cell play changes, as the game tells the recovery copy of it; one
// that then holds another block than before is an edit the copy must take.
std::vector<int> notedBlocks; // what each of `noted` was set to
void noteCellChanged(int x, int y, int z, int id) {
    const Cell cell{x, y, z};
    int before = -1;
    for (std::size_t i = noted.size(); i-- > 0 && before < 0;)
        if (noted[i] == cell)
            before = notedBlocks[i];
    if (before < 0 && inWorld(x, y, z))
        before = expectedChunk(
            world->chunkAt(x / chunkSize, y / chunkSize,
                           z / chunkSize))[std::size_t(cellIndex(x % chunkSize, y % chunkSize, z % chunkSize))];
    noted.push_back(cell);
    notedBlocks.push_back(id);
    if (inWorld(x, y, z) && std::uint8_t(before) != std::uint8_t(id))
        editMade();
}

// Whether a cell in chunk `number` or next to it (its lists show it) holds
// another block than in the start world: only cells the game changed can.
bool startDiffersNear(std::size_t number) {
    const int x0 = int(number) / (chunksPerAxis * chunksPerAxis) * chunkSize - 1;
    const int y0 = int(number) / chunksPerAxis % chunksPerAxis * chunkSize - 1;
    const int z0 = int(number) % chunksPerAxis * chunkSize - 1;
    for (const auto& [c, before] : changedInRun)
        if (c.x >= x0 && c.x <= x0 + chunkSize + 1 && c.y >= y0 && c.y <= y0 + chunkSize + 1 && c.z >= z0 &&
            c.z <= z0 + chunkSize + 1 && world->getBlock(c.x, c.y, c.z) != before)
            return true; // or a cell changed more than once, since: a new list for it then
    return false;
}

std::bitset<chunkCount> dirtyChunks() {
    std::bitset<chunkCount> dirty;
    std::size_t number = 0;
    for (auto& plane : world->chunks)
        for (auto& row : plane)
            for (auto& chunk : row)
                dirty[number++] = chunk->dirty;
    return dirty;
}

// The chunks that got new lists since `dirtyBefore` (in a frame, or on the
// title screen in idle, after the cells' changes): made from which cells.
void noteListsMade(const std::bitset<chunkCount>& dirtyBefore) {
    const std::bitset<chunkCount> made = dirtyBefore & ~dirtyChunks();
    for (std::size_t number = 0; number < chunkCount; ++number)
        if (made[number])
            playing->listsOfStart[number] = !startDiffersNear(number);
}

// ---------------------------------------------------------------- the copies of unsaved changes

// The copy an earlier game left in the folder, as the input had it put there.
struct LeftBehind {
    bool placed = false;
    std::string path;
    MapCells cells;
    MapOrigin origin; // what it records
    std::vector<std::uint8_t> bytes;
    LeftFolder folder = LeftFolder::plain;
    std::string others; // the names of the copies of other times beside it
};
LeftBehind left;

// What the game's copies must be, as the fuzzer follows the game.
struct CopyWatch {
    int writesSeen = 0;             // recoveryWritesStarted() after the last action
    MapOrigin worldOrigin;          // the map the world was made from, as a copy records it
    bool recovered = false;         // "Recover" played the copy left
    std::string recoveredFrom;      // the copy played, until a save has the world
    bool saveKeepsMap = false;      // the next save keeps the map.bmp it replaces
    std::set<std::string> keptMaps; // maps the saves kept aside
};
CopyWatch copies;

// What the world was made from, as the fuzzer follows it: the start
// world's map, or the world this game last saved; or a copy "Recover"
// played, which holds changes no map file does.
struct MadeFrom {
    const MapCells* start = nullptr;
    std::optional<MapCells> saved;
    bool copy = false;
};
MadeFrom madeFrom;

// The cells a copy left by an earlier game holds where the start world has
// others: near the spawn, and a corner of the world.
const Cell leftCopyChanges[4] = {{64, 15, 62}, {65, 15, 62}, {64, 16, 62}, {0, 0, 0}};
// When the copies left were written, as their names say.
constexpr std::time_t leftCopyWritten = 1797273012;

// The origin of a map that is not the one the game starts from: the flat
// world's saved map, or none at all (a copy made while map.bmp was missing;
// for the flat world, which has none, one that could not be read).
MapOrigin anotherMapsOrigin(const PlayInput& play) {
    MapOrigin origin;
    if (play.otherMap == 0) {
        static const MapOrigin flatMaps = [] {
            const std::vector<std::uint8_t> bytes = encodeMapFile(startCells(StartWorld::flat, 0));
            return originOfBytes(bytes.data(), bytes.size());
        }();
        return flatMaps;
    }
    origin.kind = play.world == StartWorld::flat ? MapOrigin::Kind::unreadable : MapOrigin::Kind::noFile;
    return origin;
}

// A process id no process has: above the kernel's largest.
long idOfNoProcess() {
    long largest = 4194304;
    if (std::FILE* in = std::fopen("/proc/sys/kernel/pid_max", "r")) {
        if (std::fscanf(in, "%ld", &largest) != 1)
            largest = 4194304;
        std::fclose(in);
    }
    return largest + 1;
}

// Everything the last game left but the map and the pictures goes.
void clearTheFolder() {
    for (const auto& entry : std::filesystem::directory_iterator("."))
        if (entry.path().filename() != mapFileName && entry.path().filename() != "img")
            std::filesystem::remove(entry.path());
}

void leftByASecondGame(const PlayInput& play);
std::string leaveCopiesOfOtherTimes(int choice, std::time_t newest);

void leaveCopy(const PlayInput& play) {
    left = LeftBehind();
    left.folder = play.folder;
    if (play.copy == LeftCopy::none) {
        if (play.folder == LeftFolder::gameRuns || play.folder == LeftFolder::gameEnded)
            leftByASecondGame(play); // a game that has no copy yet
        return;
    }
    left.placed = true;
    left.cells = startCells(play.world, play.seedIndex);
    for (int i = 0; i < play.copyCellCount; ++i) {
        const Cell& c = leftCopyChanges[i];
        left.cells.ids[MapCells::indexOf(c.x, c.y, c.z)] = std::uint8_t(play.copyBlock);
    }
    switch (play.copy) {
    case LeftCopy::thisMap:
        left.origin = mapOrigin;
        break;
    case LeftCopy::anotherMap:
        left.origin = anotherMapsOrigin(play);
        break;
    default:
        break; // it records nothing
    }
    left.bytes = play.copy == LeftCopy::noRecord ? encodeMapFile(left.cells)
                                                 : encodeRecoveryCopy(left.cells, left.origin);
    const std::string shared = recoveryPathFor(mapFileName);
    static const long noProcess = idOfNoProcess();
    left.path = play.copyName == LeftCopyName::shared     ? shared
                : play.copyName == LeftCopyName::setAside ? asideName(shared, leftCopyWritten, 1)
                                                          : secondGameName(shared, leftCopyWritten, noProcess);
    if (play.folder == LeftFolder::gameRuns || play.folder == LeftFolder::gameEnded) {
        leftByASecondGame(play);
        return;
    }
    if (!writeFileBytes(left.path, left.bytes)) {
        std::fprintf(stderr, "play fuzzer: cannot write %s\n", left.path.c_str());
        std::abort();
    }
    if (play.folder == LeftFolder::severalCopies)
        left.others = leaveCopiesOfOtherTimes(play.copyCellCount + 4 * play.copyBlock, std::time(nullptr));
}

// ---------------------------------------------------------------- the record

bool tracing = false; // replaying a file: say each action as it is played

// What the fuzzer's speed is made of, printed as it ends.
struct KindCost {
    long actions = 0;
    double seconds = 0;
};
KindCost costOf[std::size(actionKinds)];
long runs = 0;
double runSeconds = 0, putBackSeconds = 0, endSeconds = 0;
long ends = 0;

double wallSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void printSpeed() {
    long actions = 0;
    for (const KindCost& cost : costOf)
        actions += cost.actions;
    if (runs == 0 || runSeconds <= 0)
        return;
    std::fprintf(stderr, "play fuzzer: %ld runs, %ld actions in %.1f s: %.0f actions a second, %.0f runs a minute\n",
                 runs, actions, runSeconds, double(actions) / runSeconds, double(runs) * 60 / runSeconds);
    std::fprintf(stderr, "play fuzzer: putting the game back before each run: %.2f ms a run\n",
                 putBackSeconds * 1000 / double(runs));
    if (ends > 0)
        std::fprintf(stderr, "play fuzzer: \"End\" in a child and the world looked for: %ld times, %.2f ms each\n",
                     ends, endSeconds * 1000 / double(ends));
    for (const KindShare& share : actionKinds) {
        const KindCost& cost = costOf[std::size_t(share.kind)];
        if (cost.actions > 0)
            std::fprintf(stderr, "play fuzzer: %-12s %8ld actions, %8.3f ms each, %5.1f %% of the time\n", share.name,
                         cost.actions, cost.seconds * 1000 / double(cost.actions), cost.seconds * 100 / runSeconds);
    }
}
std::string startLine;
std::vector<std::string> played;

[[noreturn]] void broken(const std::string& rule) {
    std::fprintf(stderr, "\n==== play fuzzer: %s\n==== after %zu actions in %s:\n", rule.c_str(), played.size(),
                 startLine.c_str());
    for (std::size_t i = 0; i < played.size(); ++i)
        std::fprintf(stderr, "  %3zu. %s\n", i + 1, played[i].c_str());
    std::fflush(stderr);
    removeScratchFolder();
    std::abort();
}

// What a check found, added to the action's record (and said when replaying).
void note(const std::string& found) {
    played.back() += "; " + found;
    if (tracing)
        std::fprintf(stderr, "play:        %s\n", found.c_str());
}

std::string cellText(const Cell& c) {
    return "(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ", " + std::to_string(c.z) + ")";
}

std::string vectorText(const Vector& v) {
    char text[80];
    std::snprintf(text, sizeof text, "(%.3f, %.3f, %.3f)", double(v.x), double(v.y), double(v.z));
    return text;
}

// ---------------------------------------------------------------- X

// What the server has sent the window, handed over by GLUT's own event
// handling, as its loop does before anything else runs: motion to the
// game's motion and window status callbacks (the only ones registered with
// GLUT here), the rest to GLUT. Frames it would draw are the fuzzer's to draw.
// The events of the fuzzer's own moves are queued by the moves themselves;
// those of the game's requests came before their replies, which the game
// waits for.
void deliverPendingEvents() { glutMainLoopEvent(); }

void pointerInWindow(int& x, int& y) {
    Window root, child;
    int rootX, rootY;
    unsigned mask;
    XQueryPointer(harnessX, gameWindow(), &root, &child, &rootX, &rootY, &x, &y, &mask);
}

// A move's motion events are in the game's queue once both syncs are back.
void movePointerTo(int x, int y) {
    XWarpPointer(harnessX, None, gameWindow(), 0, 0, 0, 0, x, y);
    XSync(harnessX, False);
    XSync(gameX(), False);
}

void movePointerBy(int dx, int dy) {
    XWarpPointer(harnessX, None, None, 0, 0, 0, 0, dx, dy);
    XSync(harnessX, False);
    XSync(gameX(), False);
}

bool focusWithGame = true; // where the fuzzer last put the keyboard focus
// After the window was hidden and shown, play confines the pointer again at
// its next idle: until then it may be free.
bool grabAwaitsIdle = false;

// The server time of the fuzzer's last change of the active window.
Time activatedAt = CurrentTime;
// Whether the game's idle has run since the keyboard last moved.
bool idleSawKeyboard = true;

// Gives the keyboard to the game or to none, and names the active window on
// the root window as a window manager does (the game, or none); the server
// stamps the change.
void setFocus(bool toGame) {
    if (toGame != focusWithGame)
        idleSawKeyboard = false;
    XSetInputFocus(harnessX, toGame ? gameWindow() : None, RevertToNone, CurrentTime);
    const Atom activeWindow = XInternAtom(harnessX, "_NET_ACTIVE_WINDOW", False);
    const Window active = toGame ? gameWindow() : None;
    XChangeProperty(harnessX, DefaultRootWindow(harnessX), activeWindow, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&active), 1);
    XEvent event;
    do
        XNextEvent(harnessX, &event);
    while (event.type != PropertyNotify || event.xproperty.atom != activeWindow);
    activatedAt = event.xproperty.time;
    focusWithGame = toGame;
}

// A press and release of GLUT button `button` at (x, y) in the window, as
// the X server hands them to the game, stamped `time`; the game hears them
// with its next events.
void sendClick(int button, int x, int y, Time time) {
    for (const int type : {ButtonPress, ButtonRelease}) {
        XEvent event{};
        event.xbutton = {type,
                         0,
                         True,
                         harnessX,
                         gameWindow(),
                         DefaultRootWindow(harnessX),
                         None,
                         time,
                         x,
                         y,
                         0,
                         0,
                         type == ButtonRelease ? unsigned(Button1Mask << button) : 0u,
                         unsigned(button) + 1,
                         True};
        XSendEvent(harnessX, gameWindow(), False, NoEventMask, &event); // to the window's own client
    }
    XSync(harnessX, False);
}

// The game's idle, as its loop runs it; the copy's write is held to when it is due.
void runIdle() {
    const bool due = writeDueNow();
    const int writesBefore = recoveryWritesStarted();
    const std::string pathBefore = recoveryCopyPath();
    idleWork();
    checkWriteTiming(due, writesBefore, pathBefore);
    grabAwaitsIdle = false;
    idleSawKeyboard = true;
}

// A server time later than `after`: a press the player makes after it.
Time serverTimeAfter(Time after) {
    const Atom clock = XInternAtom(harnessX, "CUBESHORE_FUZZ_CLOCK", False);
    for (;;) {
        const unsigned char none = 0;
        XChangeProperty(harnessX, DefaultRootWindow(harnessX), clock, XA_INTEGER, 8, PropModeReplace, &none, 1);
        XEvent event;
        do
            XNextEvent(harnessX, &event);
        while (event.type != PropertyNotify || event.xproperty.atom != clock);
        if (after == CurrentTime || std::int32_t(std::uint32_t(event.xproperty.time - after)) > 0)
            return event.xproperty.time;
    }
}

// Whether some client holds the pointer: only then does another grab fail.
bool pointerGrabbed() {
    // The game waits for the server's answer to a grab, not to a release,
    // which comes only with a free pointer: then its release goes first.
    if (mouse.uiMode)
        XSync(gameX(), False);
    const int result = XGrabPointer(harnessX, DefaultRootWindow(harnessX), False, ButtonPressMask, GrabModeAsync,
                                    GrabModeAsync, None, None, CurrentTime);
    if (result == GrabSuccess) {
        XUngrabPointer(harnessX, CurrentTime);
        XSync(harnessX, False); // before the game's next grab
    }
    return result == AlreadyGrabbed;
}

// ---------------------------------------------------------------- the game's start

void startTheGame() {
    startSecondGameStarter(); // first, while the fuzzer is small
    watchCellChanges(noteCellChanged);
    watchSteps(checkStep);
    const std::string display = startOwnDisplay();
    if (display.empty()) {
        std::fprintf(stderr, "play fuzzer: could not start Xvfb\n");
        std::exit(1);
    }
    ::setenv("DISPLAY", display.c_str(), 1);
    // The game's console lines (a few each game: the copies offered, the
    // saves) are of no use while fuzzing; replaying an input shows them.
    if (!tracing && !std::freopen("/dev/null", "w", stdout))
        std::perror("play fuzzer: stdout");
    std::atexit(stopOwnDisplay);
    harnessX = XOpenDisplay(display.c_str());
    XSelectInput(harnessX, DefaultRootWindow(harnessX), PropertyChangeMask); // the stamps of setFocus

    // A scratch folder as the game's working folder: map.bmp is written
    // there, in memory where it can be (every save syncs its 2 MB).
    std::string folder = std::string(::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + "/cubeshore-play-XXXXXX";
    if (!::mkdtemp(folder.data()) || ::chdir(folder.c_str()) != 0) {
        std::fprintf(stderr, "play fuzzer: no scratch folder\n");
        std::exit(1);
    }
    scratchFolder = folder;
    std::atexit(removeScratchFolder);
    std::filesystem::create_directory_symlink(std::string(CUBESHORE_SOURCE_DIR) + "/img", "img");

    int argc = 1;
    char name[] = "fuzz_play";
    char* argv[] = {name, nullptr};
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGBA | GLUT_DEPTH);
    glutInitWindowSize(windowWidth, windowHeight);
    glutCreateWindow("Cubeshore");
    keepGLDriverLoaded();
    followServerTimes();      // as start-up does
    glutDisplayFunc([] {});   // frames are the fuzzer's to draw
    glutReshapeFunc(reshape); // the game's own: the picture's place in the window
    glutPassiveMotionFunc(mouseMove);
    glutMotionFunc(mouseMove);
    glutMouseFunc(mouseClick); // the X server's clicks (sendClick); the fuzzer's others are called directly
    glutWindowStatusFunc([](int status) {
        statusesSeen.push_back(status);
        windowStatus(status);
    });
    for (int turn = 0; turn < 2000; ++turn) {
        XWindowAttributes attributes;
        XGetWindowAttributes(gameX(), gameWindow(), &attributes);
        if (attributes.map_state == IsViewable)
            break;
        glutMainLoopEvent();
        ::usleep(1000);
    }
    replaceMonotonicClock(fuzzClock);

    // As start-up makes them, without the recovery copy (which writes files
    // and takes the end signals) and without the callbacks (called from here).
    world = worldOfTheAtlas = new World(BlockRegistry(nowSlotNumber, terrainAtlasID, findDataFolder()));
    glEnable(GL_DEPTH_TEST);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    std::filesystem::remove(mapFileName);
}

// The button labelled `label` on the title or the menu now runs `instead`.
void replaceAction(UI& screen, const std::string& label, std::function<void()> instead) {
    for (Panel& panel : screen.panels)
        if (panel.text.content == label)
            panel.onClick = std::move(instead);
}

void putGameBack(const PlayInput& play) {
    deliverPendingEvents(); // what the last game left queued goes to it
    resetRecovery();        // after the last game's write
    putFolderBack();
    startFrom(play.world, play.seedIndex);
    world->keepMapFileOnSave = KeepOldMap::no; // as loading a map leaves it
    world->mapFileKeptAs.clear();
    clearTheFolder();
    leaveCopy(play);
    putGameShellBackToStart();
    // "End" would end the process: here it ends the game being played, and
    // its own action runs in a child (checkEnd).
    keepRealEnd();
    replaceAction(titleUI, "End", [] { endPressed = true; });
    replaceAction(titleUI, "Start", [] {
        startPressed = true;
        startGame();
    });
    replaceAction(titleUI, "Recover", [] {
        recoverPressed = true;
        recoverWorld();
    });
    replaceAction(menuUI, "Save this World", [] {
        savePressed = true;
        saveWorld();
    });
    freePointer(true);
    setFocus(true);
    movePointerTo(windowWidth / 2, windowHeight / 2);
    deliverPendingEvents();
    now += 3600;     // the last game's messages are long gone
    offerRecovery(); // as start-up does once the world is loaded
    copies = CopyWatch();
    copies.worldOrigin = mapOrigin;
    const std::bitset<chunkCount> dirtyBefore = dirtyChunks();
    idleWork(); // the game's first idle, with the keyboard
    noteListsMade(dirtyBefore);
    mapThereAtStart = mapStat(mapAtStart);
    madeFrom = MadeFrom();
    madeFrom.start = &startCells(play.world, play.seedIndex);
    startLine = startWorldName(play.world);
    if (play.world == StartWorld::generated)
        startLine += " (seed " + std::to_string(generatedSeeds[play.seedIndex]) + ")";
    if (left.placed)
        startLine += ", with " + std::string(leftCopyName(play.copy)) + " left as " + left.path + " (" +
                     std::to_string(play.copyCellCount) + " cells of block " + std::to_string(play.copyBlock) + ")";
    static const char* const folders[] = {"", ", its game still running", ", its game ended", ", with more copies: "};
    if (play.folder != LeftFolder::plain && (left.placed || play.folder != LeftFolder::severalCopies))
        startLine += (left.placed                           ? folders[int(play.folder)]
                      : play.folder == LeftFolder::gameRuns ? ", a second game running with no copy"
                                                            : ", a second game ended with no copy") +
                     left.others;
    played.clear();
    played.push_back("start");
    checkOffer();
    played.clear();
    grabAwaitsIdle = false;
    startTrackingWorlds();
}

// ---------------------------------------------------------------- points

// Where a point choice lands now, in GLUT's window coordinates, and what it names.
WindowSpot resolve(const PointChoice& point, std::string& what) {
    switch (point.kind) {
    case PointChoice::nearCrosshair:
        what = "near the crosshair";
        return {windowWidth / 2 + point.a, windowHeight / 2 + point.b};
    case PointChoice::panel: {
        const std::vector<PanelPlace> panels = panelsOfScreens();
        const PanelPlace& p = panels[std::size_t(point.a) % panels.size()];
        static const char* const spots[] = {"centre", "bottom-left corner", "top-right corner",
                                            "just past the top-right corner"};
        what = spots[point.b] + std::string(" of ") + (p.label.empty() ? "a panel" : "\"" + p.label + "\"") +
               (p.screen->visible ? "" : " (on a screen not shown)");
        const int glX[] = {(p.left + p.right) / 2, p.left, p.right, p.right + 1};
        const int glY[] = {(p.bottom + p.top) / 2, p.bottom, p.top, p.top + 1};
        return {glX[point.b], windowHeight - glY[point.b]};
    }
    case PointChoice::edge:
        what = "on the window's edge";
        return windowSpots[std::size_t(point.a)];
    case PointChoice::any:
        break;
    }
    what = "anywhere";
    return {point.a, point.b};
}

std::string at(int x, int y) { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; }

// The clickable panel of a shown screen that takes a click at (x, y) in
// GLUT's coordinates, as the game's own hit test finds it: the pause menu
// over the inventory over the title, and within a screen the last panel in
// drawing order (a child over its parent), labelled or not.
struct PanelUnder {
    const Panel* panel = nullptr;
    std::string label; // its text, or ""
};

PanelUnder panelShownAt(int x, int y) {
    PanelUnder under;
    int underRank = -1;
    for (const PanelPlace& p : panelsOfScreens()) {
        const int glY = windowHeight - y;
        const int rank = p.screen == &menuUI ? 2 : p.screen == &inventoryUI ? 1 : 0; // the title is alone
        if (p.screen->visible && p.clickable && rank >= underRank && x >= p.left && x <= p.right && glY >= p.bottom &&
            glY <= p.top) {
            under = {p.panel, p.label};
            underRank = rank;
        }
    }
    return under;
}

// ---------------------------------------------------------------- the rules

bool screenShown() { return titleUI.visible || menuUI.visible || inventoryUI.visible; }

// What a click on a screen can change: which screens show and take clicks,
// "Recover" among them, the inventory's page and the block chosen there.
struct ScreenFlags {
    std::vector<bool> flags;
    int page = 0, selected = 0;
    bool operator==(const ScreenFlags& o) const { return flags == o.flags && page == o.page && selected == o.selected; }
};

ScreenFlags screenFlags() {
    ScreenFlags shown;
    for (const UI* screen : {&titleUI, &menuUI, &inventoryUI, &gameUI}) {
        shown.flags.push_back(screen->visible);
        shown.flags.push_back(screen->clickable);
    }
    for (const Panel& panel : titleUI.panels)
        if (panel.text.content == "Recover") {
            shown.flags.push_back(panel.visible);
            shown.flags.push_back(panel.clickable);
        }
    shown.page = inventoryPage;
    shown.selected = player.selectedBlock;
    return shown;
}

bool sameCells(const MapCells& a, const MapCells& b) {
    return a.ids == b.ids && std::memcmp(a.palette, b.palette, sizeof a.palette) == 0;
}

// Whether the file at `path` loads as `cells`, and what it records; why not in *why.
bool fileHolds(const std::string& path, const MapCells& cells, std::string* why = nullptr,
               MapOrigin* recorded = nullptr) {
    std::vector<std::uint8_t> bytes;
    if (readWholeFile(path.c_str(), bytes) != FileRead::read) {
        if (why)
            *why = "it is not there";
        return false;
    }
    const MapRead read = readMapBytes(bytes.data(), bytes.size());
    if (read.status != MapStatus::loaded) {
        if (why)
            *why = "it does not load: " + read.reason;
        return false;
    }
    if (recorded)
        *recorded = recordedOrigin(bytes.data(), bytes.size());
    if (!sameCells(read.cells, cells)) {
        if (why)
            *why = "it holds other cells";
        return false;
    }
    return true;
}

bool sameOrigin(const MapOrigin& a, const MapOrigin& b) {
    return a.kind == b.kind && a.size == b.size && a.hash == b.hash;
}

std::string originText(const MapOrigin& o) {
    static const char* const kinds[] = {"no record of a map", "no map file", "a map that could not be read",
                                        "a map file"};
    char text[80];
    std::snprintf(text, sizeof text, "%s (%llu bytes, hash %016llx)", kinds[int(o.kind)],
                  static_cast<unsigned long long>(o.size), static_cast<unsigned long long>(o.hash));
    return o.kind == MapOrigin::Kind::file ? text : kinds[int(o.kind)];
}

// The solid cells the player's box overlaps, as its collisions see them.
std::set<Cell> solidCellsInPlayer() {
    std::set<Cell> cells;
    const Box body = player.box.move(player.position.x, player.position.y, player.position.z);
    auto low = [](float v) { return int(std::floor(double(v))); };
    for (int x = low(body.min.x); x <= low(body.max.x); ++x)
        for (int y = low(body.min.y); y <= low(body.max.y); ++y)
            for (int z = low(body.min.z); z <= low(body.max.z); ++z)
                if (inWorld(x, y, z) && world->registry.get(world->getBlock(x, y, z)).solid &&
                    body.intersects(Box::cell(x, y, z)))
                    cells.insert({x, y, z});
    return cells;
}

// The cells of `chunks` that differ from what is expected; the expectation
// takes them, and each cell's first change is kept to undo it after the game.
std::vector<Cell> cellsChanged(const std::vector<Chunk*>& chunks) {
    std::vector<Cell> changed;
    for (Chunk* chunk : chunks) {
        std::array<int, cellsPerChunk>& want = expectedChunk(*chunk);
        if (std::memcmp(want.data(), chunk->blocks, sizeof chunk->blocks) == 0)
            continue;
        for (int lx = 0; lx < chunkSize; ++lx)
            for (int ly = 0; ly < chunkSize; ++ly)
                for (int lz = 0; lz < chunkSize; ++lz) {
                    const std::size_t i = std::size_t(cellIndex(lx, ly, lz));
                    if (want[i] == chunk->blocks[i])
                        continue;
                    const Cell cell{chunk->chunkX * chunkSize + lx, chunk->chunkY * chunkSize + ly,
                                    chunk->chunkZ * chunkSize + lz};
                    changed.push_back(cell);
                    changedInRun.push_back({cell, want[i]});
                    want[i] = chunk->blocks[i];
                }
    }
    return changed;
}

std::vector<Chunk*> chunksWhere(bool (*keep)(const Chunk&)) {
    std::vector<Chunk*> chunks;
    for (auto& plane : world->chunks)
        for (auto& row : plane)
            for (auto& chunk : row)
                if (keep(*chunk))
                    chunks.push_back(chunk.get());
    return chunks;
}

struct Before {
    std::set<Cell> inPlayer;
    std::bitset<chunkCount> dirty; // by chunk, in the order of the world's array
    // Taken as the button goes down, after the pointer's move to it has turned the view.
    bool clickEdits = false; // a button press that reaches the world: in play, on no screen
    // ...made with the keyboard on the game, and on no label: it is the player's, and must act.
    bool playersPress = false;
    RaycastHit target;
    Player viewer; // the player as the button went down, for the ray walk of the fuzzer's own
    // A click that brought the keyboard back: the screens just before its press.
    bool focusClick = false;
    ScreenFlags screens;
    // Presses that all brought the keyboard back, queued in a stall: they press no button.
    bool returningPressesOnly = false;
    // A press the player made on a button, with the keyboard on the game: its action must run.
    std::string playersButton;
};

// Set when a watched button's action runs.
bool watchedButtonRan = false;

void watchPanels(std::vector<Panel>& panels, const Panel* target, bool& found) {
    for (Panel& panel : panels) {
        if (&panel == target && panel.onClick) {
            panel.onClick = [action = panel.onClick] {
                watchedButtonRan = true;
                action();
            };
            found = true;
        }
        watchPanels(panel.children, target, found);
    }
}

// The panel a press lands on tells when its action runs: its label, or ""
// if it has no action (a label of the same text elsewhere is not watched).
std::string watchButton(const PanelUnder& under) {
    bool found = false;
    if (under.panel != nullptr)
        for (UI* screen : {&titleUI, &menuUI, &inventoryUI, &gameUI})
            watchPanels(screen->panels, under.panel, found);
    watchedButtonRan = false;
    return found ? under.label : "";
}

Before lookBefore() {
    Before b;
    b.inPlayer = solidCellsInPlayer();
    b.dirty = dirtyChunks();
    noted.clear();
    notedBlocks.clear();
    savePressed = endPressed = recoverPressed = startPressed = false;
    watchedButtonRan = false;
    return b;
}

// ---------------------------------------------------------------- each step, and the ray walk

// Whether `cell` overlaps the box that `box` sweeps moving along one axis
// from `from` to `to`.
bool legSweeps(const Box& box, const Vector& from, const Vector& to, const Box& cell) {
    const Box a = box.move(from.x, from.y, from.z), b = box.move(to.x, to.y, to.z);
    Box swept = a;
    swept.min = {std::min(a.min.x, b.min.x), std::min(a.min.y, b.min.y), std::min(a.min.z, b.min.z)};
    swept.max = {std::max(a.max.x, b.max.x), std::max(a.max.y, b.max.y), std::max(a.max.z, b.max.z)};
    return swept.intersects(cell);
}

// After every step of idle's, not only once an action is over (an action
// runs up to 12 steps, nearly two blocks of flight): the player ends the step
// in no solid block it was not in, and went through none on the way. Went
// through means: whichever order of the three axes the step moved along, that
// path crosses the block, which neither the start nor the end overlaps.
void checkStep(const Player& start, const Player& end) {
    const Box body = start.box;
    const Box from = body.move(start.position.x, start.position.y, start.position.z);
    const Box to = body.move(end.position.x, end.position.y, end.position.z);
    auto low = [](float v) { return int(std::floor(double(v))); };
    const int order[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    for (int x = low(std::min(from.min.x, to.min.x)); x <= low(std::max(from.max.x, to.max.x)); ++x)
        for (int y = low(std::min(from.min.y, to.min.y)); y <= low(std::max(from.max.y, to.max.y)); ++y)
            for (int z = low(std::min(from.min.z, to.min.z)); z <= low(std::max(from.max.z, to.max.z)); ++z) {
                if (!inWorld(x, y, z) || !world->registry.get(world->getBlock(x, y, z)).solid)
                    continue;
                const Box cell = Box::cell(x, y, z);
                if (from.intersects(cell))
                    continue;
                if (to.intersects(cell))
                    broken("a step takes the player into the solid block at " + cellText({x, y, z}) + " (from " +
                           vectorText(start.position) + " to " + vectorText(end.position) + ")");
                bool everyPath = true;
                for (const auto& axes : order) {
                    Vector at = start.position;
                    bool crossed = false;
                    for (int axis : axes) {
                        Vector next = at;
                        (axis == 0   ? next.x
                         : axis == 1 ? next.y
                                     : next.z) = axis == 0   ? end.position.x
                                                 : axis == 1 ? end.position.y
                                                             : end.position.z;
                        crossed = crossed || legSweeps(body, at, next, cell);
                        at = next;
                    }
                    everyPath = everyPath && crossed;
                }
                if (everyPath)
                    broken("a step takes the player through the solid block at " + cellText({x, y, z}) + " (from " +
                           vectorText(start.position) + " to " + vectorText(end.position) + ")");
            }
}

// A cell the view ray crosses, from its entry to its exit (distances from the eye).
struct RayCell {
    Cell cell;
    double enter, exit;
};

// The cells the view ray from `viewer`'s eye crosses within `range`, in
// order: an exact grid walk of the fuzzer's own, in doubles, that knows
// nothing of the game's sampling; from the eye moved by `nudge`.
std::vector<RayCell> rayWalk(const Player& viewer, double range, const double nudge[3]) {
    const double pitch = viewer.angle.pitch, yaw = viewer.angle.yaw;
    const Vector eye = viewer.eye();
    const double o[3] = {eye.x + nudge[0], eye.y + nudge[1], eye.z + nudge[2]};
    // The look direction as the camera has it: yaw 0 looks along -z, a
    // growing yaw turns it towards +x, a growing pitch upwards.
    const double d[3] = {std::cos(pitch) * std::sin(yaw), std::sin(pitch), -std::cos(pitch) * std::cos(yaw)};
    int c[3];
    double next[3], delta[3];
    int step[3];
    for (int i = 0; i < 3; ++i) {
        c[i] = int(std::floor(o[i]));
        step[i] = d[i] > 0 ? 1 : -1;
        delta[i] = d[i] != 0 ? 1 / std::fabs(d[i]) : INFINITY;
        next[i] = d[i] > 0 ? (c[i] + 1 - o[i]) * delta[i] : d[i] < 0 ? (o[i] - c[i]) * delta[i] : INFINITY;
    }
    std::vector<RayCell> cells;
    double t = 0;
    while (t < range) {
        const int axis = next[0] <= next[1] && next[0] <= next[2] ? 0 : next[1] <= next[2] ? 1 : 2;
        const double exit = std::min(next[axis], range);
        cells.push_back({{c[0], c[1], c[2]}, t, exit});
        t = next[axis];
        c[axis] += step[axis];
        next[axis] += delta[axis];
    }
    return cells;
}

// For the record: the eye, the look and the cells the walk crossed.
std::string rayText(const Player& viewer, const std::vector<RayCell>& walk) {
    char head[160];
    std::snprintf(head, sizeof head,
                  "; the eye at %s, pitch %.6f, yaw %.6f; the walk: ", vectorText(viewer.eye()).c_str(),
                  double(viewer.angle.pitch), double(viewer.angle.yaw));
    std::string text = head;
    for (const RayCell& r : walk) {
        char cell[80];
        std::snprintf(cell, sizeof cell, "%s %.4f..%.4f ", cellText(r.cell).c_str(), r.enter, r.exit);
        text += cell;
    }
    return text;
}

// A click that changed a cell changed the one the ray walk says the player
// aims at, to what it should hold: for the left button the first block on
// the ray within reach, now air; for the right button the cell the ray
// crosses just before that block, now the block chosen in the inventory.
// The game looks at points 0.1 apart along the ray: a cell the ray only
// clips, between two points, may be passed over, and the points may fall a
// hair either side of a cell's edge; both are allowed for.
void checkClickAgainstRayWalk(const Action& action, const Before& before, const Cell& changed, int heldBefore) {
    const int button = playButtons[action.button];
    const double spacing = 0.1, slack = 1e-3;
    // Whether some point k * 0.1 (k >= 0, below reach) may lie within [enter, exit], or surely does.
    auto mayHoldPoint = [&](const RayCell& r) {
        const double k = std::ceil((r.enter - slack) / spacing);
        return k * spacing <= r.exit + slack && k * spacing < reach + slack;
    };
    auto surelyHoldsPoint = [&](const RayCell& r) {
        const double k = std::ceil((r.enter + slack) / spacing);
        return k * spacing < r.exit - slack && k * spacing < reach - slack;
    };
    auto block = [&](const Cell& c) -> const Block& {
        return world->registry.get(c == changed ? heldBefore : world->getBlock(c.x, c.y, c.z));
    };
    const int held = world->getBlock(changed.x, changed.y, changed.z);
    if (button == GLUT_LEFT_BUTTON && held != 0)
        broken("a left click left block " + std::to_string(held) + " at " + cellText(changed) + ", not air");
    if (button == GLUT_RIGHT_BUTTON && held != before.viewer.selectedBlock)
        broken("a right click put block " + std::to_string(held) + " at " + cellText(changed) + ", not the chosen " +
               std::to_string(before.viewer.selectedBlock));
    if (button != GLUT_LEFT_BUTTON && button != GLUT_RIGHT_BUTTON)
        return;
    // A ray that runs along a cell's face (an eye on a whole coordinate,
    // looking along an axis) may be taken on either side: the walk is made
    // from the eye and from the eye moved a hair along each axis, and the
    // click is right when it agrees with one of them.
    std::vector<RayCell> firstWalk, firstAimed;
    const double hair = 1e-4;
    for (int n = 0; n < 27; ++n) {
        const double nudge[3] = {(n % 3 - 1) * hair, (n / 3 % 3 - 1) * hair, (n / 9 - 1) * hair};
        std::vector<RayCell> aimed; // the blocks the game may take for the aim, in order
        const std::vector<RayCell> walk = rayWalk(before.viewer, reach, nudge);
        for (const RayCell& r : walk) {
            if (!inWorld(r.cell.x, r.cell.y, r.cell.z) || !mayHoldPoint(r))
                continue;
            const Block& b = block(r.cell);
            if (!b.visible && !b.solid)
                continue;
            aimed.push_back(r);
            if (surelyHoldsPoint(r))
                break;
        }
        if (n == 13) { // not nudged
            firstWalk = walk;
            firstAimed = aimed;
        }
        for (std::size_t i = 0; i < walk.size(); ++i)
            for (const RayCell& r : aimed) {
                if (button == GLUT_LEFT_BUTTON && r.cell == changed)
                    return;
                // The cell placed into is one the ray crosses before a block
                // it may aim at, within one point's spacing of it.
                if (button == GLUT_RIGHT_BUTTON && walk[i].cell == changed && walk[i].enter < r.enter &&
                    walk[i].exit > r.enter - spacing - slack)
                    return;
            }
    }
    const std::string aim = firstAimed.empty() ? " (it finds no block within reach)"
                                               : " (it aims at " + cellText(firstAimed.front().cell) + ")";
    broken(std::string(button == GLUT_LEFT_BUTTON ? "a left click broke the block at "
                                                  : "a right click placed a block at ") +
           cellText(changed) +
           (button == GLUT_LEFT_BUTTON ? ", which the ray walk does not aim at"
                                       : ", which is not the cell before the block the ray walk aims at") +
           aim + rayText(before.viewer, firstWalk));
}

// ---------------------------------------------------------------- resizing

// A window manager's mark on the game window (WM_STATE, as ICCCM has it):
// the game takes the window as managed while it is there.
void markManaged(bool managed) {
    const Atom wmState = XInternAtom(harnessX, "WM_STATE", False);
    if (managed) {
        const long normal[2] = {1, 0}; // NormalState, no icon window
        XChangeProperty(harnessX, gameWindow(), wmState, wmState, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(normal), 2);
    } else {
        XDeleteProperty(harnessX, gameWindow(), wmState);
    }
    XSync(harnessX, False);
}

XWindowAttributes windowAttributes() {
    XWindowAttributes attributes;
    XGetWindowAttributes(gameX(), gameWindow(), &attributes);
    return attributes;
}

// Hands the game what the server sent until `done`, or gives up.
bool deliverUntil(const std::function<bool()>& done) {
    for (int turn = 0; turn < 400 && !done(); ++turn) {
        XSync(gameX(), False);
        deliverPendingEvents();
    }
    return done();
}

std::string sizeText(int width, int height) { return std::to_string(width) + " x " + std::to_string(height); }

// At `place`, every button of the screens shown lies inside the window, and
// a click at the middle of where it is drawn reads as a click on it.
void checkButtonsAnswerWhereDrawn(const PicturePlace& place) {
    const std::string window = "in a " + sizeText(place.width, place.height) + " window ";
    for (const PanelPlace& p : panelsOfScreens()) {
        if (!p.screen->visible || !p.screen->clickable || !p.clickable || p.label.empty())
            continue;
        // The middle of the panel as drawn, in window pixels (y downwards).
        const int x = place.left + int(std::floor((p.left + p.right) / 2.0 * place.scale));
        const int glY = place.bottom + int(std::floor((p.bottom + p.top) / 2.0 * place.scale));
        const int y = place.height - 1 - glY;
        if (x < 0 || x >= place.width || y < 0 || y >= place.height)
            broken(window + "\"" + p.label + "\" is drawn outside it, at " + at(x, y));
        const PicturePoint read = pictureAt(place, x, y);
        if (read.x < p.left || read.x > p.right || read.y < p.bottom || read.y > p.top)
            broken(window + "a click on \"" + p.label + "\" where it is drawn, " + at(x, y) + ", is read at " +
                   at(read.x, read.y) + " of the picture");
    }
}

// The window made another size from the fuzzer's connection, through the
// game's real reshape and picture placement. By a window manager that keeps
// the size (one that pays no heed to the size hints): at any size from
// 320 x 240 up every button answers where it is drawn, a frame draws, and
// the manager then gives the window its own size back. With none, the game
// asks for 800 x 600 back at once, and its picture fills the window again.
std::string resizeWindow(const Action& action) {
    const int width = action.width, height = action.height;
    statusesSeen.clear();
    std::string line = "the window is made " + sizeText(width, height) +
                       (action.managed ? " by a window manager that keeps it" : " with no window manager");
    if (width == windowWidth && height == windowHeight)
        return line + ": its own size";
    if (action.managed)
        markManaged(true);
    XResizeWindow(harnessX, gameWindow(), unsigned(width), unsigned(height));
    XSync(harnessX, False);
    if (action.managed) {
        if (!deliverUntil([&] { return picturePlace().width == width && picturePlace().height == height; }))
            broken("the game's reshape never heard of the window's size " + sizeText(width, height));
        if (width >= 320 && height >= 240)
            checkButtonsAnswerWhereDrawn(picturePlace());
        display();
        if (glGetError() != GL_NO_ERROR)
            broken("a frame in a " + sizeText(width, height) + " window left a GL error");
        XResizeWindow(harnessX, gameWindow(), windowWidth, windowHeight);
        XSync(harnessX, False);
        line += ", then given 800 x 600 back";
    }
    const bool back = deliverUntil([] {
        const XWindowAttributes a = windowAttributes();
        return a.width == windowWidth && a.height == windowHeight && picturePlace().fillsWindow();
    });
    if (action.managed)
        markManaged(false);
    if (!back) {
        const XWindowAttributes a = windowAttributes();
        broken("the window is " + sizeText(a.width, a.height) + " again, but the game's picture is placed for " +
               sizeText(picturePlace().width, picturePlace().height));
    }
    // The server may end the pointer's confinement when it reshapes the
    // window, as it does when the window hides: play confines it again at
    // its next idle, and the rules look then.
    grabAwaitsIdle = true;
    return line + statusText();
}

// ---------------------------------------------------------------- others at the folder, and the worlds kept

// The worlds that were saved or kept, which nothing the game does may lose:
// each is somewhere in the folder, byte for byte, after every action. They
// are map.bmp as the fuzzer follows it (mapBytes: the start map, this
// game's last save, or what another program wrote there), the copy an
// earlier game left (until "Recover" plays it), the maps
// the saves kept aside, and the copies the player renamed to the shared name.
struct WorldToKeep {
    std::vector<std::uint8_t> bytes;
    std::string what;
};
std::vector<WorldToKeep> worldsToKeep;
std::string folderLastLooked; // the folder's names, files and times when last found to hold them all

void keepTrackOf(std::vector<std::uint8_t> bytes, const std::string& what) {
    worldsToKeep.push_back({std::move(bytes), what});
    folderLastLooked.clear();
}

void startTrackingWorlds() {
    folderLastLooked.clear();
    if (left.placed)
        keepTrackOf(left.bytes, "the copy " + left.path + " that an earlier game left");
}

// Once "Recover" played the copy left, it is the game's world: the game's
// writes bring it up to date, and a save removes it (the rules on the
// copies and the saves follow it from there).
void forgetRecoveredCopy() {
    worldsToKeep.erase(std::remove_if(worldsToKeep.begin(), worldsToKeep.end(),
                                      [](const WorldToKeep& w) { return w.bytes == left.bytes; }),
                       worldsToKeep.end());
    folderLastLooked.clear();
}

// Whether the file at `path` is one of the worlds to keep.
bool holdsAWorldToKeep(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    if (readWholeFile(path.c_str(), bytes) != FileRead::read)
        return false;
    if (!mapBytes.empty() && bytes == mapBytes)
        return true;
    for (const WorldToKeep& w : worldsToKeep)
        if (w.bytes == bytes)
            return true;
    return false;
}

void checkNothingLost() {
    std::string look;
    std::vector<std::pair<std::string, off_t>> files;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        const std::string name = entry.path().filename().string();
        struct stat info {};
        if (name == "img" || ::lstat(name.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        files.emplace_back(name, info.st_size);
        look += name + " " + std::to_string(info.st_ino) + " " + std::to_string(info.st_size) + " " +
                std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec) + "\n";
    }
    if (look == folderLastLooked)
        return;
    std::map<std::string, std::vector<std::uint8_t>> read;
    auto somewhere = [&](const std::vector<std::uint8_t>& bytes) {
        for (const auto& [name, size] : files) {
            if (std::size_t(size) != bytes.size())
                continue;
            auto it = read.find(name);
            if (it == read.end()) {
                it = read.emplace(name, std::vector<std::uint8_t>()).first;
                readWholeFile(name.c_str(), it->second);
            }
            if (it->second == bytes)
                return true;
        }
        return false;
    };
    if (!mapBytes.empty() && !somewhere(mapBytes))
        broken("the world saved at " + std::string(mapFileName) + " is nowhere in the folder");
    for (const WorldToKeep& w : worldsToKeep)
        if (!somewhere(w.bytes))
            broken(w.what + " is nowhere in the folder");
    folderLastLooked = look;
}

// The cells map.bmp holds as the fuzzer follows it (the flat world of a
// first start when there is none), with one cell near the start point
// changed as `choice` says.
MapCells mapCellsChanged(int choice) {
    MapCells cells = mapBytes.empty() ? startCells(StartWorld::flat, 0)
                                      : readMapBytes(mapBytes.data(), mapBytes.size()).cells;
    const Cell& c = leftCopyChanges[choice % 4];
    cells.ids[MapCells::indexOf(c.x, c.y, c.z)] = std::uint8_t(leftCopyBlocks[choice / 4 % 8]);
    return cells;
}

// Another program wrote `bytes` at map.bmp: the world there before is its
// to lose. The game's next save keeps it aside unless it is the map the
// world was made from.
std::string mapWrittenFromOutside(std::vector<std::uint8_t> bytes, std::string line) {
    mapBytes = std::move(bytes);
    mapOrigin = originOfBytes(mapBytes.data(), mapBytes.size());
    copies.saveKeepsMap = !mapOrigin.sameAs(copies.worldOrigin);
    mapThereAtStart = mapStat(mapAtStart);
    folderLastLooked.clear();
    return line + (copies.saveKeepsMap ? "" : ": the map the world was made from");
}

// A second game, which read map.bmp as it is, saves its world with a cell
// changed, through the game's own saver.
std::string anotherGameSaves(const Action& action) {
    static World* other = new World(BlockRegistry(worldOfTheAtlas->registry));
    other->takeCells(mapCellsChanged(action.fileChoice));
    other->keepMapFileOnSave = KeepOldMap::no;
    std::vector<std::uint8_t> written;
    if (!other->saveToBMP(mapFileName, &written)) {
        std::fprintf(stderr, "play fuzzer: the other game cannot save %s\n", mapFileName);
        std::abort();
    }
    return mapWrittenFromOutside(std::move(written), "another game saves its world over " + std::string(mapFileName));
}

// A tool (the map tool's `generate --force`) writes a generated world there.
std::string mapReplacedByATool(const Action& action) {
    const int seed = action.fileChoice % generatedSeedCount;
    const MapCells& cells = startCells(StartWorld::generated, seed);
    if (!writeMapFile(mapFileName, cells)) {
        std::fprintf(stderr, "play fuzzer: cannot write %s\n", mapFileName);
        std::abort();
    }
    return mapWrittenFromOutside(encodeMapFile(cells), "a tool writes the generated world of seed " +
                                                           std::to_string(generatedSeeds[seed]) + " at " + mapFileName);
}

// The player renames a copy of another time (map.bmp's world with a cell
// changed) to the shared name, as the README tells them to go back to a
// copy: over what is there, unless that is a world to keep (the player
// would not), such as the copy an earlier game left.
std::string copyRenamedToSharedName(const Action& action) {
    const std::string shared = recoveryPathFor(mapFileName);
    if (holdsAWorldToKeep(shared))
        return shared + " holds a world that is kept: the player renames nothing";
    std::vector<std::uint8_t> bytes = encodeRecoveryCopy(mapCellsChanged(action.fileChoice), mapOrigin);
    const std::string from = "a player's copy.bmp";
    if (!writeFileBytes(from, bytes) || ::rename(from.c_str(), shared.c_str()) != 0) {
        std::fprintf(stderr, "play fuzzer: cannot rename a copy to %s\n", shared.c_str());
        std::abort();
    }
    keepTrackOf(std::move(bytes), "the copy the player renamed to " + shared);
    return "the player renames a copy of another time to " + shared;
}

// ---------------------------------------------------------------- refused writes

// The files and the folder the fuzzer made immutable: none of them can be
// replaced, renamed or removed (as a copy of another player's, or a disk
// that refuses new files), until the fuzzer lets them go.
std::vector<std::string> frozen;

void unfreezeAll() {
    for (const std::string& path : frozen)
        setImmutable(path, false);
    frozen.clear();
}

bool freeze(const std::string& path) {
    if (!setImmutable(path, true))
        return false;
    frozen.push_back(path);
    return true;
}

bool folderRefusesFiles = false; // while the folder is immutable: every write fails


// ---------------------------------------------------------------- when the copy is written

// The rule, on the fuzzer's clock: a write of the copy starts at the first
// idle at least 2 s after the first edit that no write has taken, and at
// least 10 s after the last write started; never at any other idle, but for
// the write under a name of the game's own right after one that met a copy
// it may not replace. The edits are the cells play changed, each at the time
// it changed (noteCellChanged); a save takes them all, and a write that failed
// (the fuzzer refused it) gives its edits back. Of the game's bookkeeping
// only its count of the writes it started is read.
struct CopyDue {
    double pending = -1;  // the first edit no write has taken, or -1
    double inFlight = -1; // the first edit of the last write, until its outcome
    double lastStart = -1e300;
    bool lastRefused = false; // the last write met a refusal the fuzzer made
    bool outcomeTaken = true;
};
CopyDue copyDue;

void editMade() {
    if (copyDue.pending < 0)
        copyDue.pending = now;
}

bool frozenPath(const std::string& path) { return std::find(frozen.begin(), frozen.end(), path) != frozen.end(); }

// Before an idle: the last write's outcome, which the game takes in at
// this idle; then whether a write is due.
bool writeDueNow() {
    if (!copyDue.outcomeTaken) {
        waitForRecoveryWrite();
        if (copyDue.lastRefused && copyDue.inFlight >= 0)
            copyDue.pending = copyDue.pending < 0 ? copyDue.inFlight : std::min(copyDue.pending, copyDue.inFlight);
        copyDue.inFlight = -1;
        copyDue.outcomeTaken = true;
    }
    return copyDue.pending >= 0 && now >= std::max(copyDue.pending + 2, copyDue.lastStart + 10);
}

std::string secondsText(double t) {
    if (t < -1e299)
        return "none yet";
    char text[40];
    std::snprintf(text, sizeof text, "at %.3f s", t);
    return text;
}

void checkWriteTiming(bool due, int writesBefore, const std::string& pathBefore) {
    const bool started = recoveryWritesStarted() > writesBefore;
    if (due && !started)
        broken("a write of the copy was due " + secondsText(now) + " (the first edit no write took " +
               secondsText(copyDue.pending) + ", the last write " + secondsText(copyDue.lastStart) +
               "), and idle started none");
    if (!started)
        return;
    const bool elsewhereAtOnce = copyDue.lastRefused && recoveryCopyPath() != pathBefore;
    if (!due && !elsewhereAtOnce)
        broken("a write of the copy started " + secondsText(now) +
               ", before it was due (the first edit no write took " +
               (copyDue.pending < 0 ? std::string("none") : secondsText(copyDue.pending)) + ", the last write " +
               secondsText(copyDue.lastStart) + ")");
    copyDue.inFlight = copyDue.pending;
    copyDue.pending = -1;
    copyDue.lastStart = now;
    copyDue.lastRefused = folderRefusesFiles || frozenPath(recoveryCopyPath());
    copyDue.outcomeTaken = false;
}

// After a save that succeeded: no edit waits, and the write under way no longer matters.
void copyDueSaved() {
    copyDue.pending = copyDue.inFlight = -1;
    copyDue.outcomeTaken = true;
}

// The write started while the folder refused new files failed: the copy
// at its path is as it was.
void checkRefusedWrite(const std::string& path, const struct stat& before, bool wasThere) {
    if (recoveryWritesStarted() == copies.writesSeen)
        return;
    copies.writesSeen = recoveryWritesStarted();
    struct stat info {};
    const bool there = ::lstat(path.c_str(), &info) == 0;
    if (there != wasThere || (there && !sameFile(info, before)))
        broken("a write of the copy into a folder that refuses new files changed " + path);
    note("the write of the copy then failed, as the folder refused it");
}

// ---------------------------------------------------------------- a second game, copies of other times, refused writes

// A second game in the folder: a process of its own playing the game's own
// recovery (UnsavedChanges) with no window, on map.bmp's world as it finds
// it (the flat world of a first start when there is none). It claims the
// folder if it is the first game there, makes its changes, writes its copy
// with the game's own writer, which holds the copy's lock, and waits.
// Killed, it lets its locks go, as a game that crashed does.
//
// Second games are forked by a small process that the fuzzer forks before
// it builds anything (secondGameStarter): a fork of the fuzzer itself, once
// its worlds and lists are built, takes some 25 ms. The starter and its
// games share nothing with the fuzzer but the folder and the socket, and
// never return into it.
struct SecondGameRequest {
    int changeCount = 0;
    int changes[4][4] = {}; // x, y, z, block
    char folder[4096] = {};
};

struct SecondGame {
    pid_t pid = 0;
    int exited = -1; // a pidfd: readable once the game has ended
    std::string path;
    struct stat written {}; // its copy, as it wrote it
};
SecondGame secondGame;
int secondGameStarter = -1; // the fuzzer's end of a socket to the starter

bool secondGameRuns() { return secondGame.pid > 0; }

// In the second game's own process: plays `request`, says "<pid> <copy>" on
// `socket` ("<pid> " with no copy) and waits to be killed.
[[noreturn]] void playSecondGame(World& its, const MapCells& flat, const SecondGameRequest& request, int socket) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    ::close_range(3, unsigned(socket) - 1, 0);
    ::close_range(unsigned(socket) + 1, ~0u, 0);
    if (::chdir(request.folder) != 0) {
        const char failed[] = "0 "; // the fuzzer stops at once
        ::_exit(::write(socket, failed, 2) == 2 ? 1 : 2);
    }
    std::vector<std::uint8_t> bytes;
    MapRead read;
    if (readWholeFile(mapFileName, bytes) == FileRead::read)
        read = readMapBytes(bytes.data(), bytes.size());
    its.takeCells(read.status == MapStatus::loaded ? read.cells : flat);
    RecoveryScreens quiet;
    quiet.message = [](const std::string&, bool) {};
    quiet.startupNote = [](const std::string&) {};
    quiet.recoverButton = [](bool) {};
    UnsavedChanges game(its, mapFileName, quiet, fuzzClock);
    for (int i = 0; i < request.changeCount; ++i) {
        const int* c = request.changes[i];
        its.setBlock(c[0], c[1], c[2], c[3]);
        game.edited(c[0], c[1], c[2], c[3]);
    }
    std::string said = std::to_string(::getpid()) + " ";
    if (game.unsaved()) { // changes that leave every cell as it was are none
        game.writeNow();
        said += game.copyPath();
    }
    if (::write(socket, said.data(), said.size()) != ssize_t(said.size()))
        ::_exit(1);
    for (;;)
        ::pause();
}

// Forked as the fuzzer starts, while it is small: forks a second game for
// each request, until the fuzzer ends.
void startSecondGameStarter() {
    int socket[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, socket) != 0) {
        std::fprintf(stderr, "play fuzzer: no socket for second games\n");
        std::exit(1);
    }
    const pid_t parent = ::getpid();
    const pid_t starter = ::fork();
    if (starter == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(1);
        ::close_range(3, unsigned(socket[1]) - 1, 0);
        ::close_range(unsigned(socket[1]) + 1, ~0u, 0);
        ::signal(SIGCHLD, SIG_IGN); // its games are reaped as they end
        // Made once: each game takes its cells.
        World world{BlockRegistry(sequentialSlots())};
        world.generateFlatWorld();
        MapCells flat;
        world.copyCells(flat);
        SecondGameRequest request;
        for (;;) {
            const ssize_t got = ::read(socket[1], &request, sizeof request);
            if (got < 0 && errno == EINTR)
                continue;
            if (got != ssize_t(sizeof request))
                break;
            if (::fork() == 0)
                playSecondGame(world, flat, request, socket[1]);
        }
        ::_exit(0);
    }
    ::close(socket[1]);
    secondGameStarter = socket[0];
}

// Starts a second game that makes `changes` and writes its copy (none when
// they change nothing): its copy's path, "" with no copy.
std::string startSecondGame(const std::vector<std::pair<Cell, int>>& changes) {
    SecondGameRequest request;
    for (const auto& [c, block] : changes) {
        int* to = request.changes[request.changeCount++];
        to[0] = c.x, to[1] = c.y, to[2] = c.z, to[3] = block;
    }
    std::snprintf(request.folder, sizeof request.folder, "%s", scratchFolder.c_str());
    char reply[4200];
    // libFuzzer's alarm (its -timeout watch, set without SA_RESTART) may
    // break into either call, and a busy machine can keep the second game a while.
    ssize_t sent = -1, got = -1;
    do
        sent = ::write(secondGameStarter, &request, sizeof request);
    while (sent < 0 && errno == EINTR);
    if (sent == ssize_t(sizeof request))
        do
            got = ::read(secondGameStarter, reply, sizeof reply - 1);
        while (got < 0 && errno == EINTR);
    if (got <= 0) {
        std::fprintf(stderr, "play fuzzer: the second game did not start\n");
        std::abort();
    }
    reply[got] = 0;
    char* rest = nullptr;
    secondGame.pid = pid_t(std::strtol(reply, &rest, 10));
    secondGame.exited = int(::syscall(SYS_pidfd_open, secondGame.pid, 0));
    secondGame.path = rest && *rest == ' ' ? rest + 1 : "";
    if (secondGame.pid <= 0 || secondGame.exited < 0) {
        std::fprintf(stderr, "play fuzzer: the second game said \"%s\"\n", reply);
        std::abort();
    }
    if (!secondGame.path.empty() && ::lstat(secondGame.path.c_str(), &secondGame.written) != 0)
        broken("the second game's copy " + secondGame.path + " is not there");
    return secondGame.path;
}

// The second game ends as a game that crashes does: killed, its locks go
// as it exits.
void endSecondGame() {
    if (!secondGameRuns())
        return;
    ::kill(secondGame.pid, SIGKILL);
    pollfd ended{secondGame.exited, POLLIN, 0};
    while (::poll(&ended, 1, -1) < 0 && errno == EINTR) {
    }
    ::close(secondGame.exited);
    secondGame = SecondGame();
}

// While the second game runs, its copy stays as it wrote it: this game
// neither offers it (see checkOffer) nor replaces, sets aside or removes it.
void checkSecondGamesCopy() {
    if (!secondGameRuns() || secondGame.path.empty())
        return;
    struct stat info {};
    if (::lstat(secondGame.path.c_str(), &info) != 0)
        broken("the copy of the second game that still runs, " + secondGame.path + ", is gone");
    if (!sameFile(info, secondGame.written))
        broken("the copy of the second game that still runs, " + secondGame.path + ", was replaced");
}

// "a second game starts and writes its copy" / "the second game ends".
std::string secondGameAction(const Action& action) {
    if (action.fileChoice % 2 == 1) {
        if (!secondGameRuns())
            return "no second game runs: nothing ends";
        const std::string path = secondGame.path;
        endSecondGame();
        return "the second game ends, killed" + (path.empty() ? std::string() : ": its copy " + path + " is unlocked");
    }
    if (secondGameRuns())
        return "a second game runs already";
    const int choice = action.fileChoice / 2;
    const MapCells cells = mapBytes.empty() ? startCells(StartWorld::flat, 0)
                                            : readMapBytes(mapBytes.data(), mapBytes.size()).cells;
    const Cell& cell = leftCopyChanges[choice % 4];
    int block = leftCopyBlocks[choice / 4 % 8];
    if (cells.ids[MapCells::indexOf(cell.x, cell.y, cell.z)] == block)
        block = block == 3 ? 1 : 3; // a change
    const std::string path = startSecondGame({{cell, block}});
    std::vector<std::uint8_t> bytes;
    if (readWholeFile(path.c_str(), bytes) != FileRead::read)
        broken("the second game's copy " + path + " cannot be read");
    keepTrackOf(std::move(bytes), "the copy " + path + " of a second game");
    folderLastLooked.clear();
    return "a second game starts in the folder and keeps its copy in " + path + ", locked";
}

// The copy left, written by a second game that still runs (or that ran):
// the first game in the folder, at the shared name; or, when the copy is to
// have a second game's name, one that found the folder taken (the fuzzer
// holds it as it starts). It makes the copy left's changes to the start world.
void leftByASecondGame(const PlayInput& play) {
    std::vector<std::pair<Cell, int>> changes;
    for (int i = 0; play.copy != LeftCopy::none && i < play.copyCellCount; ++i)
        changes.push_back({leftCopyChanges[i], play.copyBlock});
    int folder = -1;
    if (play.copyName == LeftCopyName::secondGame) {
        folder = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0 || ::flock(folder, LOCK_EX | LOCK_NB) != 0) {
            std::fprintf(stderr, "play fuzzer: cannot lock the folder\n");
            std::abort();
        }
    }
    const std::string path = startSecondGame(changes);
    if (folder >= 0)
        ::close(folder);
    left.placed = left.placed && !path.empty(); // changes to what the cells held already are none
    if (left.placed) {
        left.path = path;
        if (readWholeFile(path.c_str(), left.bytes) != FileRead::read) {
            std::fprintf(stderr, "play fuzzer: the second game's copy %s cannot be read\n", path.c_str());
            std::abort();
        }
        left.origin = recordedOrigin(left.bytes.data(), left.bytes.size());
    }
    if (play.folder == LeftFolder::gameEnded)
        endSecondGame();
}

// Copies of other times under names a game gives them, with times older
// than any copy the game has written (so that none is taken for the newest)
// and one copy that does not load, newest of all; each a world to keep.
int copiesLeftMade = 0;

void leaveFile(const std::string& path, const std::vector<std::uint8_t>& bytes, std::time_t written,
               const std::string& what) {
    if (!writeFileBytes(path, bytes)) {
        std::fprintf(stderr, "play fuzzer: cannot write %s\n", path.c_str());
        std::abort();
    }
    const timespec times[2] = {{written, 0}, {written, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
    keepTrackOf(bytes, what);
}

// Beside the copy an earlier game left (or none): one of map.bmp's world
// changed as `choice` says, set aside; one made from another map; and one
// that does not load, at the shared name if nothing is there. Returns their names.
std::string leaveCopiesOfOtherTimes(int choice, std::time_t newest) {
    const std::string shared = recoveryPathFor(mapFileName);
    const std::time_t when = leftCopyWritten - 3600 * ++copiesLeftMade;
    std::string names;
    auto name = [&](int number) {
        const std::string path = asideName(shared, when, number);
        names += (names.empty() ? "" : ", ") + path;
        return path;
    };
    leaveFile(name(2), encodeRecoveryCopy(mapCellsChanged(choice), mapOrigin), newest - 20, "a copy of another time");
    PlayInput flatMaps;
    leaveFile(name(3), encodeRecoveryCopy(mapCellsChanged(choice + 1), anotherMapsOrigin(flatMaps)), newest - 30,
              "a copy made from another map");
    struct stat info {};
    const std::string bad = ::lstat(shared.c_str(), &info) != 0 ? shared : name(4);
    if (bad == shared)
        names += ", " + shared;
    const std::vector<std::uint8_t> notAMap = {'B', 'M', 'n', 'o', 't', ' ', 'a', ' ', 'm', 'a', 'p'};
    leaveFile(bad, notAMap, newest + 10, "a copy that does not load");
    return names;
}

std::string copiesLeftAction(const Action& action) {
    return "copies of other times appear in the folder: " +
           leaveCopiesOfOtherTimes(action.fileChoice, std::time(nullptr) - 60);
}

// Before each game: the last one's second game ends, what it made
// immutable is let go, and no world is yet to keep.
void putFolderBack() {
    endSecondGame();
    unfreezeAll();
    worldsToKeep.clear();
    copiesLeftMade = 0;
    copyDue = CopyDue();
}

// "the file at the game's copy made immutable" / "the folder refuses new files".
std::string writeRefusedAction(const Action& action) {
    static const bool possible = [] {
        const bool can = setImmutable(".", true);
        setImmutable(".", false);
        return can;
    }();
    if (!possible)
        return "files cannot be made immutable here (not root, or a file system without it): not tried";
    if (action.fileChoice % 2 == 0) {
        const std::string path = recoveryCopyPath();
        std::string line;
        struct stat info {};
        std::vector<std::uint8_t> bytes;
        if (::lstat(path.c_str(), &info) != 0) {
            bytes = encodeRecoveryCopy(mapCellsChanged(action.fileChoice / 2), mapOrigin);
            if (!writeFileBytes(path, bytes)) {
                std::fprintf(stderr, "play fuzzer: cannot write %s\n", path.c_str());
                std::abort();
            }
            line = "a copy of another player's is put at " + path + ", and made immutable";
        } else {
            if (readWholeFile(path.c_str(), bytes) != FileRead::read)
                return path + " cannot be read: nothing made immutable";
            line = "the file at " + path + " is made immutable, a copy not the game's to replace";
        }
        if (!freeze(path))
            return path + " cannot be made immutable: not tried";
        keepTrackOf(std::move(bytes), "the immutable copy at " + path);
        return line;
    }
    const double seconds = action.fileChoice / 2 % 16 + 1;
    const std::string path = recoveryCopyPath();
    struct stat before {};
    const bool wasThere = ::lstat(path.c_str(), &before) == 0;
    if (!freeze("."))
        return "the folder cannot be made immutable: not tried";
    folderRefusesFiles = true;
    char line[120];
    std::snprintf(line, sizeof line, "the folder refuses new files; time goes on %g s, idle", seconds);
    now += seconds;
    runIdle();
    waitForRecoveryWrite();
    checkRefusedWrite(path, before, wasThere);
    setImmutable(".", false);
    frozen.pop_back();
    folderRefusesFiles = false;
    return std::string(line) + "; the folder takes files again";
}


void checkSave(MapCells& cells);

// A press the player made on a button after the keyboard came back acts;
// presses that each brought the keyboard back, however long the game was
// held up before it heard them, press none.
void checkPressesAfterReturn(const Before& before) {
    if (!before.playersButton.empty() && !watchedButtonRan)
        broken("a press the player made on \"" + before.playersButton +
               "\", with the keyboard on the game, did not run its action");
    if (before.returningPressesOnly && (savePressed || endPressed || recoverPressed || startPressed))
        broken("a click that brought the keyboard back, heard after a stall, pressed a button");
}

void checkRules(const Action& action, const Before& before) {
    // A click changes at most the one cell the raycast chose, inside the
    // world, and reports it to the recovery copy; nothing else changes cells.
    std::vector<Cell> allowed;
    if (before.clickEdits && before.target.hit) {
        const int button = playButtons[action.button];
        if (button == GLUT_LEFT_BUTTON)
            allowed.push_back({before.target.x, before.target.y, before.target.z});
        else if (button == GLUT_RIGHT_BUTTON)
            allowed.push_back({before.target.prevX, before.target.prevY, before.target.prevZ});
    }
    std::size_t chunk = 0;
    std::vector<Chunk*> toCompare;
    for (auto& plane : world->chunks)
        for (auto& row : plane)
            for (auto& c : row) {
                // A click may edit a chunk already waiting for new lists, and
                // "Recover" takes every cell; anything else shows as newly dirty.
                if (c->dirty && (before.clickEdits || recoverPressed || !before.dirty[chunk]))
                    toCompare.push_back(c.get());
                ++chunk;
            }
    const std::vector<Cell> changed = cellsChanged(toCompare);
    auto allowedCell = [&](const Cell& c) {
        return inWorld(c.x, c.y, c.z) && std::find(allowed.begin(), allowed.end(), c) != allowed.end();
    };
    for (const Cell& c : changed) {
        if (recoverPressed)
            break; // the copy's cells, checked below
        if (!allowedCell(c))
            broken("cell " + cellText(c) + " changed, which the action did not choose");
        if (std::find(noted.begin(), noted.end(), c) == noted.end())
            broken("cell " + cellText(c) + " changed without being reported to the recovery copy");
    }
    if (changed.size() > 1 && !recoverPressed)
        broken(std::to_string(changed.size()) + " cells changed in one click");
    if (changed.size() == 1 && !recoverPressed)
        note("cell " + cellText(changed.front()) + " now holds block " +
             std::to_string(world->getBlock(changed.front().x, changed.front().y, changed.front().z)));
    if (changed.size() == 1 && !recoverPressed && before.clickEdits) {
        int heldBefore = 0;
        for (const auto& [cell, held] : changedInRun)
            if (cell == changed.front())
                heldBefore = held; // the last change of the cell is this click's
        checkClickAgainstRayWalk(action, before, changed.front(), heldBefore);
    }
    for (const Cell& c : noted)
        if (!allowedCell(c))
            broken("cell " + cellText(c) + " reported to the recovery copy as edited, which the click did not " +
                   (inWorld(c.x, c.y, c.z) ? "choose" : "choose: it is outside the world"));

    // A left click in play on a block breaks it, unless it brought the
    // keyboard back: a game that ignored clicks would pass every rule above.
    if (before.clickEdits && before.playersPress && before.target.hit &&
        playButtons[action.button] == GLUT_LEFT_BUTTON &&
        world->getBlock(before.target.x, before.target.y, before.target.z) != 0)
        broken("a left click in play left the block at " +
               cellText({before.target.x, before.target.y, before.target.z}) + " unbroken");

    // The player never ends a step (or a click) inside a solid block it was not already in.
    for (const Cell& c : solidCellsInPlayer())
        if (!before.inPlayer.count(c))
            broken("the player is inside the solid block at " + cellText(c));

    // The pointer is free exactly when a screen is shown, and captured in play.
    const bool shown = screenShown();
    if (mouse.uiMode != shown)
        broken(shown ? "a screen is shown but mouse look has the pointer" : "in play the pointer is free");
    if ((glutGet(GLUT_WINDOW_CURSOR) == GLUT_CURSOR_NONE) == shown)
        broken(shown ? "a screen is shown without the cursor" : "the cursor shows in play");
    if (action.kind != ActionKind::move && action.kind != ActionKind::frame && (shown || !grabAwaitsIdle) &&
        pointerGrabbed() == shown)
        broken(shown ? "a screen is shown and the pointer is still confined to the window"
                     : "in play the pointer is not confined to the window");

    // "Recover" plays exactly the copy's cells.
    MapCells cells;
    if (recoverPressed) {
        world->copyCells(cells);
        if (!left.placed)
            broken("\"Recover\" acted with no copy on offer");
        if (!sameCells(cells, left.cells))
            broken("\"Recover\" played other cells than those of " + left.path);
        copies.recovered = true;
        madeFrom.copy = true;
        copies.recoveredFrom = left.path;
        copies.worldOrigin = left.origin;
        copies.saveKeepsMap = !left.origin.sameAs(mapOrigin);
        forgetRecoveredCopy();
    }

    // The click that brings the keyboard back acts on no screen.
    if (before.focusClick) {
        if (savePressed || endPressed || recoverPressed || startPressed)
            broken("the click that brought the keyboard back pressed a button");
        if (!(screenFlags() == before.screens))
            broken("the click that brought the keyboard back changed what the screens show");
    }

    checkPressesAfterReturn(before);

    // Only "Save this World" writes map.bmp, and what it writes loads as the world's cells.
    struct stat info {};
    const bool mapThere = mapStat(info);
    const bool mapChanged = mapThere != mapThereAtStart || (mapThere && !sameFile(info, mapAtStart));
    if (mapChanged && !savePressed)
        broken(std::string(mapFileName) + " was written, but not by \"Save this World\"");
    if (savePressed)
        checkSave(cells);
}

// After "Save this World": map.bmp loads as the world's cells; this game's
// copy and the copy it recovered are gone (unless what is at their names now
// is a copy the player renamed there), and nothing is left beside the map
// but the pictures, copies set aside or of other games, maps kept aside and
// renamed copies;
// a map kept aside is the map.bmp the save replaced, whole, and one is kept
// exactly when the world was recovered from a copy of another map.
void checkSave(MapCells& cells) {
    std::vector<std::uint8_t> saved;
    if (readWholeFile(mapFileName, saved) != FileRead::read)
        broken("the saved " + std::string(mapFileName) + " cannot be read");
    const MapRead read = readMapBytes(saved.data(), saved.size());
    if (read.status != MapStatus::loaded)
        broken("the saved " + std::string(mapFileName) + " does not load: " + read.reason);
    world->copyCells(cells);
    if (!sameCells(read.cells, cells))
        broken("the saved " + std::string(mapFileName) + " loads other cells than the world's");
    struct stat info {};
    if (::lstat(recoveryCopyPath().c_str(), &info) == 0 && !holdsAWorldToKeep(recoveryCopyPath()))
        broken("the save left this game's copy " + recoveryCopyPath());
    if (!copies.recoveredFrom.empty() && ::lstat(copies.recoveredFrom.c_str(), &info) == 0 &&
        !holdsAWorldToKeep(copies.recoveredFrom))
        broken("the save left the copy \"Recover\" played, " + copies.recoveredFrom);
    const std::string shared = recoveryPathFor(mapFileName);
    std::vector<std::string> keptMaps;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        const std::string name = entry.path().filename().string();
        const CopyName kind = copyNameKind(shared, name);
        auto named = [&](const char* stem) {
            return name.rfind(stem, 0) == 0 && name.size() >= 4 && name.compare(name.size() - 4, 4, ".bmp") == 0;
        };
        if (name == mapFileName || name == "img" || kind == CopyName::setAside || kind == CopyName::otherGame ||
            (kind == CopyName::copy && holdsAWorldToKeep(name)))
            continue;
        if (named("map.replaced") || named("map.unloadable"))
            keptMaps.push_back(name);
        else if (!holdsAWorldToKeep(name)) // a copy of another time that did not load, set aside
            broken("a save left " + name + " beside the map");
    }
    std::vector<std::string> keptNow;
    for (const std::string& name : keptMaps)
        if (!copies.keptMaps.count(name))
            keptNow.push_back(name);
    const bool keepWanted = copies.saveKeepsMap && !mapBytes.empty();
    if (keptNow.size() != (keepWanted ? 1u : 0u))
        broken(keepWanted ? "the save after recovering a copy of another map kept no map.bmp aside"
                          : "the save kept a map aside: " + keptNow.front());
    if (keepWanted) {
        std::vector<std::uint8_t> kept;
        if (readWholeFile(keptNow.front().c_str(), kept) != FileRead::read || kept != mapBytes)
            broken(keptNow.front() + " is not the map.bmp the save replaced, whole");
        copies.keptMaps.insert(keptNow.front());
        keepTrackOf(std::move(kept), keptNow.front() + ", the map a save kept aside");
    }
    mapBytes = std::move(saved);
    mapOrigin = originOfBytes(mapBytes.data(), mapBytes.size());
    copies.worldOrigin = mapOrigin;
    copies.recoveredFrom.clear();
    copies.saveKeepsMap = false;
    mapThereAtStart = mapStat(mapAtStart);
    madeFrom.saved = cells;
    madeFrom.start = &*madeFrom.saved;
    madeFrom.copy = false;
    copyDueSaved();
}

// A write of the recovery copy that idle started holds the world's cells as
// they were then (idle starts it before the steps, which change no cell),
// and records the map the world was made from. The scratch folder takes
// every write.
void checkCopyWritten() {
    if (recoveryWritesStarted() == copies.writesSeen)
        return;
    copies.writesSeen = recoveryWritesStarted();
    MapCells cells;
    world->copyCells(cells);
    waitForRecoveryWrite();
    if (copyDue.lastRefused) {
        note("the write of the copy at " + recoveryCopyPath() + " was refused, as the fuzzer made it");
        return;
    }
    std::string why;
    MapOrigin recorded;
    if (!fileHolds(recoveryCopyPath(), cells, &why, &recorded))
        broken("the recovery copy written, " + recoveryCopyPath() + ", is not the world: " + why);
    if (!sameOrigin(recorded, copies.worldOrigin))
        broken("the recovery copy records " + originText(recorded) + ", but the world was made from " +
               originText(copies.worldOrigin));
    note("the copy written then, " + recoveryCopyPath() + ", holds the world");
}

// ---------------------------------------------------------------- the real "End"

std::function<void()> realEnd; // the "End" button's own action: it ends the process

void keepRealEnd() {
    for (Panel& panel : titleUI.panels)
        if (panel.text.content == "End")
            realEnd = panel.onClick;
}

// "End" as the game ends: in a child forked from the fuzzer with the world
// as it is, the button's own action runs. It exits the process, and the
// handler the game's start-up registers for that (keepChangesWhenTheGameEnds)
// writes what no copy holds yet. The child has the fuzzer's X connection
// and GL context: it must neither speak on the connection nor run GLUT's,
// the driver's or the fuzzer's handlers at exit (the fuzzer's would stop its
// X server). So a handler of the child's own, registered just before the
// game's, runs right after it and ends the child with _exit: the child says
// nothing to the server, and its copy of the connection's socket closes with
// it, which the server, reading the fuzzer's end, never sees. The writer's
// thread is stopped first, since the child has no thread but the one that forked.
int endInAChild() {
    waitForRecoveryWrite();
    stopRecoveryWrites();
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::atexit([] {
            std::fflush(stdout);
            ::_exit(0);
        });
        keepChangesWhenTheGameEnds();
        realEnd();
        ::_exit(3); // "End" did not end the game
    }
    int status = 0;
    pid_t waited = -1;
    if (pid > 0)
        do // through libFuzzer's alarm, which it sets without SA_RESTART
            waited = ::waitpid(pid, &status, 0);
        while (waited < 0 && errno == EINTR);
    if (waited != pid)
        broken("\"End\" could not be run in a child");
    return status;
}

// After "End": the world is in the folder, in map.bmp or in a copy, byte for
// cell, unless it is just the map it was made from. Compared cell by cell
// with the files, not asked of the game.
void checkEnd() {
    const int status = endInAChild();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        broken("\"End\" did not end the game with status 0 (" +
               (WIFEXITED(status) ? "status " + std::to_string(WEXITSTATUS(status))
                                  : "signal " + std::to_string(WTERMSIG(status))) +
               ")");
    MapCells cells;
    world->copyCells(cells);
    if (!madeFrom.copy && madeFrom.start && sameCells(cells, *madeFrom.start)) {
        note("the world is the map it was made from");
        return;
    }
    // The likeliest first: the map, then where the game keeps its copy.
    const std::string shared = recoveryPathFor(mapFileName);
    std::vector<std::string> names = {mapFileName, recoveryCopyPath()};
    for (const auto& entry : std::filesystem::directory_iterator("."))
        if (copyNameKind(shared, entry.path().filename().string()) != CopyName::none)
            names.push_back(entry.path().filename().string());
    for (const std::string& name : names)
        if (fileHolds(name, cells)) {
            note(name + " holds the world");
            return;
        }
    broken("the game ended, and neither " + std::string(mapFileName) + " nor any copy holds the world");
}

// What the title offers at start: "Recover" shows exactly when a copy left
// loads and no game that still runs holds it.
void checkOffer() {
    bool shown = false;
    for (const Panel& panel : titleUI.panels)
        if (panel.text.content == "Recover")
            shown = panel.visible;
    const bool expected = left.placed && left.folder != LeftFolder::gameRuns;
    if (shown != expected)
        broken(shown ? "\"Recover\" is offered for a copy whose game still runs"
                     : "\"Recover\" is not offered for the copy left, which loads and whose game is not running");
}

// Until "Recover" plays it, the copy an earlier game left stays whole:
// where it was, or set aside by "Start".
void checkLeftCopyKept() {
    if (!left.placed || copies.recovered)
        return;
    std::vector<std::uint8_t> bytes;
    if (readWholeFile(left.path.c_str(), bytes) == FileRead::read && bytes == left.bytes)
        return;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        const std::string name = entry.path().filename().string();
        if (copyNameKind(recoveryPathFor(mapFileName), name) == CopyName::setAside &&
            readWholeFile(name.c_str(), bytes) == FileRead::read && bytes == left.bytes)
            return;
    }
    broken("the copy " + left.path + " that an earlier game left is gone");
}

// After the game, every cell is compared, not only those of chunks marked.
void checkWholeWorld() {
    const std::vector<Chunk*> all = chunksWhere([](const Chunk&) { return true; });
    const std::vector<Cell> changed = cellsChanged(all);
    if (!changed.empty())
        broken("cell " + cellText(changed.front()) + " changed in the game without its chunk being marked");
}

// ---------------------------------------------------------------- the actions

std::string statusText() {
    std::string text;
    for (int status : statusesSeen)
        text += std::string(text.empty() ? "" : ", ") + (status == GLUT_HIDDEN ? "hidden" : "shown");
    statusesSeen.clear();
    return text.empty() ? "" : " (the window's status: " + text + ")";
}

// Another window takes the keyboard, and the game's idle sees it; then a
// window manager that focuses on click gives it back for a click on the
// window, which reaches the game too, stamped with the time it made the game
// active: heard after its idle saw the keyboard back, or before.
std::string focusClick(const Action& action, Before& before) {
    std::string line = "the keyboard goes to another window, idle";
    if (!focusWithGame) { // a time away of its own, with no press in it yet
        setFocus(true);
        runIdle();
        line = "the keyboard comes back, idle, and goes to another window, idle";
    }
    setFocus(false);
    runIdle();
    std::string what;
    WindowSpot spot = resolve(action.point, what);
    spot.x = std::clamp(spot.x, 0, windowWidth - 1); // a click on the window
    spot.y = std::clamp(spot.y, 0, windowHeight - 1);
    movePointerTo(spot.x, spot.y);
    deliverPendingEvents();
    int x, y;
    pointerInWindow(x, y);
    char delay[32];
    std::snprintf(delay, sizeof delay, "%g s", action.seconds);
    line += "; a " + std::string(buttonName(action.button)) + " click at " + at(x, y) + ", " + what +
            ", brings it back";
    const int button = playButtons[action.button];
    setFocus(true);
    if (!action.pressFirst) {
        runIdle();
        before.focusClick = true;
        before.screens = screenFlags();
        now += action.seconds;
        sendClick(button, x, y, activatedAt);
        deliverPendingEvents();
        return line + ": the game's idle sees the keyboard back, the press comes " + delay + " later";
    }
    before.focusClick = true;
    before.screens = screenFlags();
    sendClick(button, x, y, activatedAt);
    deliverPendingEvents();
    now += action.seconds;
    runIdle();
    return line + ": the press comes first, the game's idle sees the keyboard back " + delay + " later";
}

// The key `key` (a character) down or up on the X server, as the player
// holds it; the game hears the change through its callback.
void holdKey(unsigned char key, bool down) {
    const char name[2] = {char(key), 0};
    const KeySym sym = key == ' ' ? XK_space : key == 27 ? XK_Escape : XStringToKeysym(name);
    XTestFakeKeyEvent(harnessX, XKeysymToKeycode(harnessX, sym), down ? True : False, CurrentTime);
    XSync(harnessX, False);
    XSync(gameX(), False);
    deliverPendingEvents(); // GLUT does not pass keys on here: the callback does
    (down ? keyboardFunc : keyboardUpFunc)(key, 0, 0);
}

// A key held down while the keyboard goes to another window and comes back
// by an activation: held, it walks on (the game reads the server's keyboard
// as it comes back); its repeats then act on nothing, so that E, Q and Esc
// act only when pressed again. Then it is let go.
std::string keyHeldBack(const Action& action) {
    const unsigned char key = static_cast<unsigned char>(action.key.code);
    std::string line;
    if (!focusWithGame) {
        setFocus(true);
        runIdle();
        line = "the keyboard comes back, idle; ";
    }
    holdKey(key, true);
    line += "hold " + describeKey(action.key) + "; another window takes the keyboard";
    setFocus(false);
    if (action.awaySeen) {
        runIdle();
        line += ", idle";
    }
    setFocus(true);
    runIdle();
    line += "; it comes back by an activation, idle";
    if (!keyboard.getKey(key).pressed)
        broken(describeKey(action.key) + ", held while the keyboard came back, is not held");
    const ScreenFlags screens = screenFlags();
    const bool flying = player.flying;
    keyboardFunc(key, 0, 0); // the server's repeat
    if (!(screenFlags() == screens) || player.flying != flying)
        broken("the repeat of " + describeKey(action.key) + ", held while the keyboard came back, acted");
    holdKey(key, false);
    return line + "; the key repeats and is let go";
}

// The pointer moved to `spot`, the game told of it: where it lies then.
WindowSpot pointerMovedTo(const WindowSpot& spot) {
    movePointerTo(spot.x, spot.y);
    deliverPendingEvents();
    WindowSpot place{};
    pointerInWindow(place.x, place.y);
    return place;
}

// A point of a click on the window: inside it.
WindowSpot clickSpot(const PointChoice& point, std::string& what) {
    WindowSpot spot = resolve(point, what);
    spot.x = std::clamp(spot.x, 0, windowWidth - 1);
    spot.y = std::clamp(spot.y, 0, windowHeight - 1);
    return spot;
}

// The keyboard goes to another window (unless it is there), and the game's
// idle sees it; it comes back through an activation with no click, as with
// Alt+Tab or the task bar; a click some time later, stamped after the
// activation, is the player's and acts.
std::string focusReturn(const Action& action, Before& before) {
    std::string line;
    if (focusWithGame) {
        setFocus(false);
        line = "another window takes the keyboard, ";
    }
    runIdle();
    line += "idle";
    std::string what;
    const auto [x, y] = pointerMovedTo(clickSpot(action.point, what));
    setFocus(true);
    line += "; the keyboard comes back by an activation";
    if (action.idleFirst) {
        runIdle();
        line += ", idle";
    }
    char delay[32];
    std::snprintf(delay, sizeof delay, "%g s", action.seconds);
    now += action.seconds;
    const int button = playButtons[action.button];
    // The pause the time away brought is on screen: the press lands where the player sees it.
    if (button == GLUT_LEFT_BUTTON)
        before.playersButton = watchButton(panelShownAt(x, y));
    sendClick(button, x, y, serverTimeAfter(activatedAt));
    XSync(gameX(), False);
    deliverPendingEvents();
    if (!action.idleFirst)
        runIdle();
    return line + "; " + delay + " later a " + buttonName(action.button) + " click at " + at(x, y) + ", " + what;
}

// The server's clock past `press`: a move of the keyboard a player makes
// after a press is never stamped with the press's very millisecond (which
// the game takes as the press's doing).
void afterLastPress(Time press) {
    if (press != CurrentTime)
        serverTimeAfter(press);
}

// Inputs queued while the game does not run (held up by a slow save, or
// stopped): the game hears them all in one batch, in the server's order and
// with its times, before its idle runs. A press while the keyboard is away
// brings it back (the activation it makes, then the press stamped with its
// time); any other is the player's, stamped later.
std::string stall(const Action& action, Before& before) {
    std::string line = "the game is held up; meanwhile";
    bool presses = false, playersPresses = false, keyboardMoved = false;
    Time lastPress = CurrentTime;
    for (const QueuedInput& input : action.queued) {
        switch (input.kind) {
        case QueuedInput::keyboardAway:
            afterLastPress(lastPress);
            setFocus(false);
            keyboardMoved = true;
            line += " the keyboard goes to another window;";
            break;
        case QueuedInput::keyboardBack:
            afterLastPress(lastPress);
            setFocus(true);
            keyboardMoved = true;
            line += " the keyboard comes back by an activation;";
            break;
        case QueuedInput::press: {
            const int button = playButtons[input.button];
            // In play a press acts where the view looks, which queued moves
            // turn: the one press there that may edit, the first (left) with
            // nothing queued before it, is checked as a click is.
            if (focusWithGame && !keyboardMoved && !mouse.uiMode && !titleShown()) {
                if (!action.queued.empty() && &input != &action.queued.front()) {
                    line += std::string(" (a ") + buttonName(input.button) + " press in play after others: not made);";
                    break;
                }
                int x, y;
                pointerInWindow(x, y);
                before.clickEdits = button == GLUT_LEFT_BUTTON;
                before.playersPress = true;
                before.target = raycast(player, *world, reach);
                before.viewer = player;
                if (button != GLUT_LEFT_BUTTON) {
                    line += std::string(" (a ") + buttonName(input.button) + " press in play: not made);";
                    break;
                }
                lastPress = serverTimeAfter(activatedAt);
                sendClick(button, x, y, lastPress);
                line += " a left click in play;";
                presses = playersPresses = true;
                break;
            }
            std::string what;
            const WindowSpot spot = clickSpot(input.point, what);
            XWarpPointer(harnessX, None, gameWindow(), 0, 0, 0, 0, spot.x, spot.y);
            XSync(harnessX, False);
            line += std::string(" a ") + buttonName(input.button) + " click at " + at(spot.x, spot.y) + ", " + what;
            if (!focusWithGame) {
                setFocus(true);
                lastPress = activatedAt;
                sendClick(button, spot.x, spot.y, lastPress);
                line += ", which brings the keyboard back;";
            } else {
                // A player's press after the keyboard moved, or after another
                // of the player's, may land on a screen the queue has changed
                // or in play (where it would edit a cell unchecked): not made.
                if (playersPresses || keyboardMoved) {
                    line += std::string(" (a ") + buttonName(input.button) + " press after others: not made);";
                    break;
                }
                // The first press, with no move of the keyboard before it,
                // lands on the screens as they are now.
                if (!presses && button == GLUT_LEFT_BUTTON)
                    before.playersButton = watchButton(panelShownAt(spot.x, spot.y));
                lastPress = serverTimeAfter(activatedAt);
                sendClick(button, spot.x, spot.y, lastPress);
                playersPresses = true;
                line += ";";
            }
            presses = true;
            break;
        }
        case QueuedInput::move:
            XWarpPointer(harnessX, None, None, 0, 0, 0, 0, input.dx, input.dy);
            XSync(harnessX, False);
            line += " a move by " + at(input.dx, input.dy) + ";";
            break;
        }
    }
    before.returningPressesOnly = presses && !playersPresses;
    XSync(gameX(), False);
    deliverPendingEvents();
    runIdle();
    return line + " then the game hears them all, idle";
}

// The window unmapped and mapped again from the fuzzer's connection, as a
// window manager minimises and restores it: the server ends the pointer's
// grab and takes the keyboard focus from it (to none). Restored, the window
// gets the keyboard back if it had it, unless the player went elsewhere.
std::string hideAndShow(const Action& action) {
    const bool hadKeyboard = focusWithGame;
    statusesSeen.clear();
    XUnmapWindow(harnessX, gameWindow());
    XSync(harnessX, False);
    focusWithGame = false;
    std::string line = "the window is hidden";
    if (action.hiddenSeen) {
        XSync(gameX(), False);
        deliverPendingEvents();
        line += statusText() + ", then shown again";
    } else {
        line += " and shown again";
    }
    XMapWindow(harnessX, gameWindow());
    XSync(harnessX, False);
    if (action.keyboardBack && hadKeyboard) {
        setFocus(true);
        line += ", with the keyboard back";
    } else if (hadKeyboard) {
        line += ", the keyboard elsewhere";
    }
    XSync(gameX(), False);
    deliverPendingEvents();
    grabAwaitsIdle = true;
    return line + statusText();
}

std::string play(const Action& action, Before& before) {
    switch (action.kind) {
    case ActionKind::keyDown:
    case ActionKind::keyUp: {
        const bool down = action.kind == ActionKind::keyDown;
        if (action.key.special)
            (down ? specialFunc : specialUpFunc)(action.key.code, 0, 0);
        else
            (down ? keyboardFunc : keyboardUpFunc)(static_cast<unsigned char>(action.key.code), 0, 0);
        return std::string(down ? "press " : "release ") + describeKey(action.key);
    }
    case ActionKind::click:
    case ActionKind::buttonDown:
    case ActionKind::buttonUp: {
        std::string what;
        const WindowSpot spot = resolve(action.point, what);
        const auto [x, y] = pointerMovedTo(spot);
        const char* verb = action.kind == ActionKind::click        ? "click "
                           : action.kind == ActionKind::buttonDown ? "press "
                                                                   : "release ";
        std::string line = verb + std::string(buttonName(action.button)) + " at " + at(spot.x, spot.y) + ", " + what;
        if (x != spot.x || y != spot.y) // confined to the window, or brought home by mouse look
            line += ", the pointer then at " + at(x, y);
        // Outside the window and not confined, the button is another window's.
        if ((x < 0 || y < 0 || x >= windowWidth || y >= windowHeight) && !pointerGrabbed())
            return line + ": outside the window, not the game's";
        const PanelUnder under = panelShownAt(x, y);
        if (!under.label.empty() && what.find("\"" + under.label + "\"") == std::string::npos)
            line += ", on \"" + under.label + "\"";
        const int button = playButtons[action.button];
        before.clickEdits = action.kind != ActionKind::buttonUp && !mouse.uiMode && !titleShown();
        before.playersPress = focusWithGame && under.panel == nullptr;
        if (focusWithGame && idleSawKeyboard && button == GLUT_LEFT_BUTTON && action.kind != ActionKind::buttonUp)
            before.playersButton = watchButton(under);
        before.target = raycast(player, *world, reach);
        before.viewer = player;
        if (action.kind != ActionKind::buttonUp)
            mouseClick(button, GLUT_DOWN, x, y);
        if (action.kind != ActionKind::buttonDown)
            mouseClick(button, GLUT_UP, x, y);
        return line;
    }
    case ActionKind::move: {
        std::string line;
        if (action.toPoint) {
            std::string what;
            const WindowSpot spot = resolve(action.point, what);
            movePointerTo(spot.x, spot.y);
            line = "move the pointer to " + at(spot.x, spot.y) + ", " + what;
        } else {
            movePointerBy(action.dx, action.dy);
            line = "move the pointer by " + at(action.dx, action.dy);
        }
        deliverPendingEvents();
        return line;
    }
    case ActionKind::steps: {
        now += action.seconds;
        runIdle();
        char line[120];
        std::snprintf(line, sizeof line, "time goes on %g s, idle: the player at (%.2f, %.2f, %.2f)", action.seconds,
                      double(player.position.x), double(player.position.y), double(player.position.z));
        return line;
    }
    case ActionKind::idle:
        runIdle();
        return "idle";
    case ActionKind::frame:
        display();
        return "draw a frame";
    case ActionKind::focusLost:
        setFocus(false);
        return "another window takes the keyboard";
    case ActionKind::focusBack:
        setFocus(true);
        return "the keyboard comes back";
    case ActionKind::focusClick:
        return focusClick(action, before);
    case ActionKind::keyHeldBack:
        return keyHeldBack(action);
    case ActionKind::focusReturn:
        return focusReturn(action, before);
    case ActionKind::stall:
        return stall(action, before);
    case ActionKind::hideShow:
        return hideAndShow(action);
    case ActionKind::resize:
        return resizeWindow(action);
    case ActionKind::otherSave:
        return anotherGameSaves(action);
    case ActionKind::mapReplaced:
        return mapReplacedByATool(action);
    case ActionKind::copyRenamed:
        return copyRenamedToSharedName(action);
    case ActionKind::secondGame:
        return secondGameAction(action);
    case ActionKind::copiesLeft:
        return copiesLeftAction(action);
    case ActionKind::writeRefused:
        return writeRefusedAction(action);
    }
    return "?";
}

} // namespace

// What the GL driver keeps until the process ends is its own, not the game's;
// and its thread-local storage is read as every program that draws reads it.
extern "C" const char* __lsan_default_options() {
    return "suppressions=" CUBESHORE_SOURCE_DIR "/tests/support/lsan.supp:print_suppressions=0:" CUBESHORE_DRIVER_LEAK_CHECK_OPTIONS;
}

// The game plays in a scratch folder of its own (startTheGame), so the
// corpus folders, the inputs and where crashes are written are made
// absolute first; crashes go to the folder the fuzzer was started in. The
// game starts with the first input, not here: the runs that only start the
// fuzzer again (-minimize_crash, -fork, -jobs) do so from the folder they
// were started in, with the program's path as given.
void keepPathsFromHere(int* argc, char*** argv) {
    static std::vector<std::string> arguments;
    static std::vector<char*> pointers;
    const std::string here = std::filesystem::current_path().string() + "/";
    auto absolute = [&](const std::string& path) { return path.empty() || path[0] == '/' ? path : here + path; };
    bool prefixGiven = false;
    for (int i = 0; i < *argc; ++i) {
        std::string argument = (*argv)[i];
        if (i > 0 && argument[0] != '-')
            argument = absolute(argument);
        for (const std::string flag : {"-artifact_prefix=", "-exact_artifact_path=", "-dict="})
            if (argument.rfind(flag, 0) == 0) {
                argument = flag + absolute(argument.substr(flag.size()));
                prefixGiven = prefixGiven || flag == "-artifact_prefix=";
            }
        arguments.push_back(argument);
    }
    if (!prefixGiven)
        arguments.push_back("-artifact_prefix=" + here);
    pointers.push_back((*argv)[0]); // libFuzzer insists on its own program name
    for (std::size_t i = 1; i < arguments.size(); ++i)
        pointers.push_back(arguments[i].data());
    pointers.push_back(nullptr);
    *argc = int(arguments.size());
    *argv = pointers.data();
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    for (int i = 1; i < *argc; ++i) {
        struct stat info {};
        if ((*argv)[i][0] != '-' && ::stat((*argv)[i], &info) == 0 && S_ISREG(info.st_mode))
            tracing = true;
    }
    keepPathsFromHere(argc, argv);
    std::atexit(printSpeed);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool started = (startTheGame(), true);
    (void)started;
    const double runStart = wallSeconds();
    const PlayInput input = decodePlay(data, size, maxActionsPerInput, maxFramesPerInput);
    putGameBack(input);
    putBackSeconds += wallSeconds() - runStart;
    if (tracing)
        std::fprintf(stderr, "play: starting from %s\n", startLine.c_str());
    for (const Action& action : input.actions) {
        deliverPendingEvents(); // what the server sent comes first, as in GLUT's loop
        const double actionStart = wallSeconds();
        Before before = lookBefore();
        played.push_back(play(action, before));
        if (tracing)
            std::fprintf(stderr, "play: %3zu. %s\n", played.size(), played.back().c_str());
        if (endPressed) {
            note("\"End\": the game is over, and writes what no copy holds yet");
            const double endStart = wallSeconds();
            checkEnd();
            endSeconds += wallSeconds() - endStart;
            ++ends;
            checkNothingLost();
            break;
        }
        checkRules(action, before);
        checkCopyWritten();
        checkSecondGamesCopy();
        checkNothingLost();
        noteListsMade(before.dirty);
        KindCost& cost = costOf[std::size_t(action.kind)];
        ++cost.actions;
        cost.seconds += wallSeconds() - actionStart;
    }
    checkWholeWorld();
    checkLeftCopyKept();
    ++runs;
    runSeconds += wallSeconds() - runStart;
    return 0;
}
