// The end-to-end harness with what the fault tests need on top: the game run
// as another user or under a file size limit, killed at a chosen moment, a
// small disk under its folder, and map files and pictures made from scratch.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "e2e/harness.h"

namespace faults {

using e2e::Picture;
using e2e::Rect;

// ---------------------------------------------------------------- files

// A map file exactly as the game writes one (header, default colour table,
// pixels) of the world whose cell (x, y, z) holds cell(x, y, z).
std::string mapFileOf(const std::function<int(int x, int y, int z)>& cell);

// The flat world of a first start: Soil (ID 1) in layer 0, air above.
int flatWorld(int x, int y, int z);

// A world to stand in: the flat floor, a 3 x 3 Deepslate platform under the
// start point (64, 16, 64), so the player stands still from the first step,
// and a Cobblestone wall two blocks deep right ahead (z 60..61), which fills
// the view.
int standingWorld(int x, int y, int z);
// The two wall cells that the first two left clicks from the start point
// break: (64, 17, 61), then (64, 17, 60). Through both holes the sky shows.
struct CellPos {
    int x, y, z;
};
const std::vector<CellPos>& wallCellsBrokenFirst();
// The map of the standing world with the first `broken` of those cells air.
std::string standingWorldMap(int broken = 0);

// Empty when two map files are the same bytes; else what differs (the
// size, the header, which cells), short enough for a failure message.
std::string mapDifference(const std::string& expected, const std::string& actual);
// The same for a recovery copy, which must hold the map file `expected` and a
// record after it of the map it was made from.
std::string copyDifference(const std::string& expected, const std::string& copy);

// The recovery copy the game writes of the world of the map file `map`, made
// from the map file `madeFrom`, or from none (nullptr): the map, its header's
// file size counting the record after the picture, and the record.
std::string copyFileOf(const std::string& map, const std::string* madeFrom);

const std::string savedLine = "World saved successfully!";
const std::string failedLine = "Failed to save the world.";
// The line after failedLine: why, in the player's words.
const std::string whyPrefix = "map.bmp could not be written: ";

// An uncompressed 24-bit BMP of width x height whose pixel (x, y) is
// colour(x, y) = 0xRRGGBB.
std::string bmp24(int width, int height, const std::function<unsigned(int x, int y)>& colour);

bool writeBytes(const std::string& path, const std::string& bytes);
bool startsWith(const std::string& s, const std::string& prefix);

// ---------------------------------------------------------------- programs

// A program started in `workDir` with `args` (the program first), its
// standard output read by line; killed, if still running, when destroyed.
struct Driver {
    pid_t pid = -1;
    int out = -1;
    std::string errors;

    // Its standard error is appended to `errorFile` when one is named, to
    // say why it ended early.
    Driver(const std::vector<std::string>& args, const std::string& workDir, const std::string& errorFile = "");
    ~Driver();
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    // The next line of output, waiting up to `seconds`; empty at the end.
    std::string line(double seconds);
    // Empty when the next line is `expected`; else what came instead and how
    // the driver ended, with its standard error.
    std::string expectLine(const std::string& expected, double seconds);
    // Waits for the end; the raw wait status.
    int wait();
};

// ---------------------------------------------------------------- pictures

// Standing in the standing world: the wall fills the middle of the view
// right of the crosshair, or the sky shows there through the two holes.
bool wallAhead(const Picture& p);
bool holeAhead(const Picture& p);

// ---------------------------------------------------------------- the fixture

// How launchGame() runs the game (the launcher in this folder applies it).
struct LaunchOptions {
    std::optional<uid_t> user;              // another user: needs root
    std::vector<gid_t> groups;              // that user's groups besides its own
    std::optional<unsigned long> fileLimit; // bytes any file may grow to
    // In a PID namespace of its own, as in a sandbox or a container
    // (`unshare --pid --fork --kill-child`): killing gamePid kills the game.
    bool ownProcessIds = false;
};

constexpr uid_t nobody = 65534;

class FaultTest : public e2e::GameTest {
public:
    void TearDown() override;

    // launch() with options; remembers the game's process id.
    void launchGame(const LaunchOptions& options = {});
    // SIGKILL now. The console stays readable through `game`.
    void killGame();
    // Waits until no window of a game is left on the display, so that the
    // next launch cannot find the old one.
    void waitForNoGameWindow();
    // The console's lines that start with `prefix`.
    std::vector<std::string> linesStartingWith(const std::string& prefix) const;

    // Puts a tmpfs of `size` (mount's notation, "3m") over the working folder
    // and puts img back in it. False when mounting is not permitted here.
    bool mountSmallDisk(const std::string& size);
    bool resizeDisk(const std::string& size);

    // Replaces the img link with a copy of the shipped pictures.
    void copyPictures();

    void writeMap(const std::string& bytes) { ASSERT_TRUE(writeBytes(mapPath(), bytes)); }

    pid_t gamePid = -1;

private:
    bool mounted = false;
    TempDir scratch; // the launcher's pid file
};

// The seed of a test's random moments: CUBESHORE_FAULTS_SEED when set,
// else a fresh one; printed so that a failure can be repeated.
unsigned testSeed();
// A count that CUBESHORE_FAULTS_<name> may override.
int countFromEnvironment(const char* name, int normal);

} // namespace faults
