/*
 * Builds the inputs of the fault tests, runs the programs they need and judges the results. Map
 * files are generated from a function that names each cell's block, and the comparison functions
 * return an empty string for a match or a readable reason. Driver owns a child process and the
 * read end of its output pipe, from fork to reaping. The fixture passes launch options through
 * environment variables to the launcher, reads back the process id it wrote, and uses that id to
 * kill the game. A small disk mounted during a test is unmounted in TearDown(), after the game has
 * ended.
 */
#include "faults/fault_harness.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "support/bytes.h"

#include <X11/Xlib.h> // after gtest (through the harness): its macros clash with gtest's names

namespace faults {

namespace {

bool within(int v, int low, int high) { return v >= low && v <= high; }

constexpr int soil = 1, cobblestone = 4, deepslate = 5;

// Right of the crosshair, clear of it and of the outline of the targeted
// wall block: the first wall cell's face when the wall is whole, the sky
// when both cells in line are broken.
const Rect aheadArea{430, 250, 80, 40};

} // namespace

// ---------------------------------------------------------------- files

std::string mapFileOf(const std::function<int(int, int, int)>& cell) {
    // Filling with zeros first means the header fields not set below stay 0.
    std::string bytes(e2e::mapFileSize, '\0');
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(bytes, 2, unsigned(e2e::mapFileSize));
    // The pixels start after the 54 header bytes and 256 colours of 4 bytes: 54 + 1024 = 1078.
    put32(bytes, 10, 1078);
    put32(bytes, 14, 40);
    put32(bytes, 18, 2048);
    put32(bytes, 22, 1024);
    put16(bytes, 26, 1);
    put16(bytes, 28, 8);
    // Each product wraps at 256, so colour 100 gets blue 6400 % 256 = 0, green 1500 % 256 = 220
    // and red 300 % 256 = 44.
    for (unsigned i = 0; i < 256; ++i) { // blue, green, red, 0
        bytes[54 + 4 * i] = char(64 * i % 256);
        bytes[55 + 4 * i] = char(15 * i % 256);
        bytes[56 + 4 * i] = char(3 * i % 256);
    }
    // Pixel (px, py) is cell x = px % 128, z = py % 128 of layer y = py / 128 * 16 + px / 128.
    for (int py = 0; py < 1024; ++py)
        for (int px = 0; px < 2048; ++px)
            bytes[1078 + std::size_t(py) * 2048 + std::size_t(px)] =
                char(cell(px % 128, py / 128 * 16 + px / 128, py % 128));
    // For example, cell (64, 17, 61) is in the tile at column 1, row 1, so it is pixel (192, 189)
    // and byte 1078 + 189 * 2048 + 192 = 388342. Rows need no padding, as 2048 is a multiple of 4.
    return bytes;
}

int flatWorld(int, int y, int) { return y == 0 ? soil : 0; }

int standingWorld(int x, int y, int z) {
    if (y == 0)
        return soil;
    // Layer 15 lies directly under the start point's y = 16, and 63..65 centres the platform on
    // 64.
    if (y == 15 && within(x, 63, 65) && within(z, 63, 65))
        return deepslate;
    if (within(x, 60, 68) && within(y, 16, 19) && within(z, 60, 61))
        return cobblestone;
    return 0;
}

// The order matters: standingWorldMap() removes cells from the front of this list, so the nearer
// cell (z 61) has to come before the one behind it.
const std::vector<CellPos>& wallCellsBrokenFirst() {
    static const std::vector<CellPos> cells = {{64, 17, 61}, {64, 17, 60}};
    return cells;
}

std::string standingWorldMap(int broken) {
    const std::vector<CellPos>& cells = wallCellsBrokenFirst();
    return mapFileOf([&](int x, int y, int z) {
        // `broken` must be 0 to 2, the length of the list. With 1, only (64, 17, 61) is air and
        // (64, 17, 60) still closes the view.
        for (int i = 0; i < broken; ++i)
            if (x == cells[i].x && y == cells[i].y && z == cells[i].z)
                return 0;
        return standingWorld(x, y, z);
    });
}

std::string mapDifference(const std::string& expected, const std::string& actual) {
    if (actual == expected)
        return "";
    // Sizes are compared first because the code below reads both strings at the same offsets.
    if (actual.size() != expected.size())
        return std::to_string(actual.size()) + " bytes instead of " + std::to_string(expected.size());
    std::string text;
    int headerBytes = 0;
    for (std::size_t i = 0; i < 1078; ++i)
        headerBytes += actual[i] != expected[i] ? 1 : 0;
    if (headerBytes)
        text += std::to_string(headerBytes) + " bytes of header and colours differ; ";
    const e2e::MapCells a = e2e::decodeMap(expected), b = e2e::decodeMap(actual);
    // Counting goes on after the eighth difference while the listing stops: nine changed cells
    // give eight descriptions and then "9 cells differ". If only the header differs, the text ends
    // with "0 cells differ".
    int cells = 0;
    for (int x = 0; x < e2e::worldSize; ++x)
        for (int y = 0; y < e2e::worldSize; ++y)
            for (int z = 0; z < e2e::worldSize; ++z)
                if (a.at(x, y, z) != b.at(x, y, z) && ++cells <= 8)
                    text += "(" + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(z) + ") holds " +
                            std::to_string(b.at(x, y, z)) + " instead of " + std::to_string(a.at(x, y, z)) + "; ";
    return text + std::to_string(cells) + " cells differ";
}

std::string copyDifference(const std::string& expected, const std::string& copy) {
    const std::string map = e2e::mapOfCopy(copy);
    // An empty result has two causes, told apart by the copy itself: there was no copy at all, or
    // it has bytes but no usable record.
    if (map.empty())
        return copy.empty() ? "no copy" : "no record of the map it was made from after the picture";
    return mapDifference(expected, map);
}

std::string copyFileOf(const std::string& map, const std::string* madeFrom) {
    // Both forms of the record are 58 characters long, so they fit with their terminating null.
    char record[80];
    if (madeFrom) {
        std::uint64_t hash = 0xcbf29ce484222325u; // FNV-1a
        // FNV-1a mixes the byte in before it multiplies. The cast to an unsigned byte keeps values
        // from 0x80 up from being sign-extended into the upper bits of the hash.
        for (const char byte : *madeFrom)
            hash = (hash ^ std::uint8_t(byte)) * 0x100000001b3u;
        std::snprintf(record, sizeof record, "CUBESHORE-ORIGIN 1 file %016llx %016llx\n",
                      static_cast<unsigned long long>(madeFrom->size()), static_cast<unsigned long long>(hash));
    } else {
        std::snprintf(record, sizeof record, "CUBESHORE-ORIGIN 1 none %016x %016x\n", 0, 0);
    }
    std::string copy = map + record;
    // The size in the map's header counts the map alone, so it is rewritten once the record is
    // attached: a map of 1000 bytes would give 1058.
    put32(copy, 2, unsigned(copy.size()));
    return copy;
}

std::string bmp24(int width, int height, const std::function<unsigned(int, int)>& colour) {
    // BMP rows are padded to a multiple of 4 bytes. A width of 5 needs 15 bytes, and (15 + 3) & ~3
    // gives 16.
    const std::size_t stride = (std::size_t(width) * 3 + 3) & ~std::size_t(3);
    std::string bytes(54 + stride * std::size_t(height), '\0');
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(bytes, 2, unsigned(bytes.size()));
    put32(bytes, 10, 54);
    put32(bytes, 14, 40);
    put32(bytes, 18, unsigned(width));
    put32(bytes, 22, unsigned(height));
    put16(bytes, 26, 1);
    put16(bytes, 28, 24);
    // With a positive height a BMP stores its bottom row first, so y = 0 is the bottom of the
    // picture.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned c = colour(x, y);
            const std::size_t at = 54 + std::size_t(y) * stride + std::size_t(x) * 3;
            bytes[at] = char(c & 0xff);             // blue
            bytes[at + 1] = char((c >> 8) & 0xff);  // green
            bytes[at + 2] = char((c >> 16) & 0xff); // red
        }
    return bytes;
}

bool writeBytes(const std::string& path, const std::string& bytes) { return writeFile(path, bytes); }

// compare() stops at the end of `s`, so a string shorter than the prefix simply does not match.
bool startsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// ---------------------------------------------------------------- programs

Driver::Driver(const std::vector<std::string>& args, const std::string& workDir, const std::string& errorFile)
    : errors(errorFile) {
    int fds[2];
    // Close-on-exec keeps both pipe ends out of the started program; the duplicate made on
    // descriptor 1 does not inherit the flag and survives. If the pipe fails, pid and out stay -1
    // and the destructor has nothing to do.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return;
    std::vector<char*> argv;
    // execv() wants writable char pointers, so they point into this copy, which must not change
    // once they are taken.
    std::vector<std::string> copy = args;
    for (std::string& a : copy)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);
    pid = ::fork();
    if (pid == 0) {
        if (!errorFile.empty()) {
            // Opened before chdir(), so a relative path is resolved in the test's own folder, not
            // in workDir. If it cannot be opened, the child keeps the inherited standard error.
            const int err = ::open(errorFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            if (err >= 0)
                ::dup2(err, 2);
        }
        // Status 126 means the folder could not be entered, 127 that the program could not be
        // started. _exit() skips the exit handlers and buffered output that the child inherited
        // from the test process.
        if (::chdir(workDir.c_str()) != 0)
            ::_exit(126);
        ::dup2(fds[1], 1);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    // The parent has just closed its write end; while it held one, reading would not reach the end
    // of the output.
    out = fds[0];
}

Driver::~Driver() {
    if (pid > 0) {
        ::kill(pid, SIGKILL);
        // Reaps the killed child so that no zombie remains.
        wait();
    }
    if (out >= 0)
        ::close(out);
}

std::string Driver::line(double seconds) {
    using Clock = std::chrono::steady_clock;
    std::string text;
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    char c;
    while (Clock::now() < deadline) {
        // Polling in slices of 50 ms lets the loop notice the deadline while the program is
        // silent.
        pollfd p{out, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        // Reading one byte at a time leaves whatever follows the newline in the pipe for the next
        // call. The end of output and a read error end the line too, so an empty result may also
        // be an empty line, and a timeout returns the part read so far.
        if (::read(out, &c, 1) != 1 || c == '\n')
            break;
        text += c;
    }
    return text;
}

std::string Driver::expectLine(const std::string& expected, double seconds) {
    const std::string got = line(seconds);
    if (got == expected)
        return "";
    std::string why = got.empty() ? "no line" : "the line \"" + got + "\"";
    // Waiting before the error file is read means that the program has finished writing to it.
    const int status = wait();
    why += WIFEXITED(status)     ? ", then the driver exited with status " + std::to_string(WEXITSTATUS(status))
           : WIFSIGNALED(status) ? ", then the driver was ended by signal " + std::to_string(WTERMSIG(status))
                                 : ", then the driver stopped";
    return errors.empty() ? why : why + "; its standard error: \"" + readFile(errors) + "\"";
}

int Driver::wait() {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // The id may be reused once the child is reaped, so it is forgotten here and the destructor
    // does not kill it.
    pid = -1;
    return status;
}

// ---------------------------------------------------------------- pictures

bool wallAhead(const Picture& p) { return !p.empty() && p.count(aheadArea, e2e::isSky) == 0; }

// All 80 * 40 = 3200 pixels must be sky, while wallAhead() wants none. A partly covered area or an
// empty picture satisfies neither, so the two are not opposites.
bool holeAhead(const Picture& p) {
    return !p.empty() && p.count(aheadArea, e2e::isSky) == aheadArea.width * aheadArea.height;
}

// ---------------------------------------------------------------- the fixture

void FaultTest::TearDown() {
    GameTest::TearDown(); // the game is gone before its folder is unmounted
    // MNT_DETACH takes the disk out of the folder tree at once, even if something still has a file
    // open on it.
    if (mounted && ::umount2(folder.path().c_str(), MNT_DETACH) != 0)
        ADD_FAILURE() << "could not unmount the small disk at " << folder.path();
    mounted = false;
}

namespace {

// The build folder may be closed to other users (a checkout in a private
// folder): they get a copy of the game in a folder anyone may enter,
// removed when the tests end.
const std::string& gameCopyForOtherUsers() {
    // Made on the first call and kept for the whole run; a failure is remembered too, as an empty
    // string.
    static const std::string copy = [] {
        // mkdtemp() replaces the X's in place and creates the folder for its owner alone, hence
        // the chmod() that opens it to others.
        std::string folder = (std::filesystem::temp_directory_path() / "cubeshore-game-XXXXXX").string();
        if (!::mkdtemp(&folder[0]) || ::chmod(folder.c_str(), 0755) != 0)
            return std::string();
        const std::string game = folder + "/cubeshore";
        std::error_code error;
        std::filesystem::copy_file(CUBESHORE_REAL_GAME_BINARY, game, error);
        if (error || ::chmod(game.c_str(), 0755) != 0)
            return std::string();
        // An exit handler is a plain function pointer and cannot capture, so the path is static.
        // It is constructed before the handler is registered, so it still exists when the handler
        // runs.
        static const std::string removeAtExit = folder;
        std::atexit([] { std::filesystem::remove_all(removeAtExit); });
        return game;
    }();
    return copy;
}

} // namespace

void FaultTest::launchGame(const LaunchOptions& options) {
    const std::string pidFile = scratch.file("game.pid");
    // Without this, a launcher that failed early would leave the id of a previous launch to be
    // read below.
    std::filesystem::remove(pidFile);
    // The harness hands this process's environment to the launcher.
    struct Variables {
        std::vector<std::string> names;
        void set(const std::string& name, const std::string& value) {
            ::setenv(name.c_str(), value.c_str(), 1);
            names.push_back(name);
        }
        // Runs on the early returns of the ASSERT macros as well, so one launch's options do not
        // leak into the next.
        ~Variables() {
            for (const std::string& name : names)
                ::unsetenv(name.c_str());
        }
    } variables;
    variables.set("CUBESHORE_FAULTS_PID_FILE", pidFile);
    if (options.user) {
        variables.set("CUBESHORE_FAULTS_USER", std::to_string(*options.user));
        std::string groups;
        // Groups 10 and 20 become "10,20", the form the launcher splits again.
        for (const gid_t group : options.groups)
            groups += (groups.empty() ? "" : ",") + std::to_string(group);
        variables.set("CUBESHORE_FAULTS_GROUPS", groups);
        ASSERT_FALSE(gameCopyForOtherUsers().empty()) << "cannot copy the game for another user";
        variables.set("CUBESHORE_FAULTS_GAME", gameCopyForOtherUsers());
        // The pictures too may lie where the other user cannot read them.
        if (std::filesystem::is_symlink(folder.file("img"))) {
            // An ASSERT inside copyPictures() returns from that function alone; this wrapper makes
            // launchGame() stop as well.
            ASSERT_NO_FATAL_FAILURE(copyPictures());
        }
    }
    if (options.fileLimit)
        variables.set("CUBESHORE_FAULTS_FILE_LIMIT", std::to_string(*options.fileLimit));
    if (options.ownProcessIds)
        variables.set("CUBESHORE_FAULTS_OWN_PIDS", "1");

    // Cleared first so that a failed launch cannot leave killGame() the id of an earlier game.
    gamePid = -1;
    launch();
    // The launcher writes its id before it execs, and exec keeps the id, so this number belongs to
    // the process that was started.
    const std::string pid = readFile(pidFile);
    if (!pid.empty())
        gamePid = pid_t(std::atol(pid.c_str()));
    ASSERT_GT(gamePid, 0) << "the launcher wrote no process id";
}

void FaultTest::killGame() {
    ASSERT_TRUE(game && gamePid > 0);
    // Still running means not yet reaped, so the id is still the game's.
    if (game->running())
        ::kill(gamePid, SIGKILL);
    // Reaps the process, so callers can rely on it being gone when this succeeds.
    ASSERT_TRUE(game->waitForExit(30).has_value()) << "the game did not end";
}

void FaultTest::waitForNoGameWindow() {
    Display* x = display->x();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        bool found = false;
        Window root, parent, *children = nullptr;
        unsigned count = 0;
        // Looks at the direct children of the root window only, not at windows nested inside them.
        if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count)) {
            for (unsigned i = 0; i < count && !found; ++i) {
                char* name = nullptr;
                found = XFetchName(x, children[i], &name) && name && std::string(name) == "Cubeshore";
                if (name)
                    XFree(name);
            }
            // The list is null when the root window has no children.
            if (children)
                XFree(children);
        }
        if (!found)
            return;
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the old game window never went away";
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::vector<std::string> FaultTest::linesStartingWith(const std::string& prefix) const {
    std::vector<std::string> found;
    if (game)
        for (const std::string& line : game->lines())
            if (startsWith(line, prefix))
                found.push_back(line);
    return found;
}

bool FaultTest::mountSmallDisk(const std::string& size) {
    const std::string options = "size=" + size + ",mode=0755";
    if (::mount("tmpfs", folder.path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0)
        return false;
    // Set before the link is made, so that TearDown() unmounts the disk even if the link fails.
    mounted = true;
    std::error_code error;
    // The mount hides what the folder held before, including its img entry.
    std::filesystem::create_directory_symlink(std::string(CUBESHORE_SOURCE_DIR) + "/img", folder.file("img"), error);
    EXPECT_FALSE(error) << error.message();
    return true;
}

bool FaultTest::resizeDisk(const std::string& size) {
    const std::string options = "size=" + size + ",mode=0755";
    // A remount changes the limit of the live disk and keeps its files. The flags are repeated
    // because a remount sets them anew.
    return mounted &&
           ::mount("tmpfs", folder.path().c_str(), "tmpfs", MS_REMOUNT | MS_NOSUID | MS_NODEV, options.c_str()) == 0;
}

void FaultTest::copyPictures() {
    // Removes the link itself, not the shipped pictures it points to; otherwise the copy would be
    // aimed at its own source.
    std::filesystem::remove(folder.file("img"));
    std::error_code error;
    std::filesystem::copy(std::string(CUBESHORE_SOURCE_DIR) + "/img", folder.file("img"),
                          std::filesystem::copy_options::recursive, error);
    ASSERT_FALSE(error) << error.message();
}

unsigned testSeed() {
    const char* given = std::getenv("CUBESHORE_FAULTS_SEED");
    // An empty variable counts as not set.
    const unsigned seed = given && *given ? unsigned(std::strtoul(given, nullptr, 10)) : std::random_device{}();
    std::printf("random seed %u (CUBESHORE_FAULTS_SEED=%u repeats it)\n", seed, seed);
    // Flushed at once so that the seed is not lost in the buffer if the test process crashes.
    std::fflush(stdout);
    testing::Test::RecordProperty("seed", std::to_string(seed));
    return seed;
}

int countFromEnvironment(const char* name, int normal) {
    const char* given = std::getenv((std::string("CUBESHORE_FAULTS_") + name).c_str());
    // atoi() turns text that is not a number into 0, not into `normal`.
    return given && *given ? std::atoi(given) : normal;
}

} // namespace faults
