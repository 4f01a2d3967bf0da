// The map file: its exact bytes, loading it back, files that must be
// refused, and saves that fail without harming the map already on disk.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "block/bmp_encoder.h"
#include "support/temp_dir.h"
#include "world_helpers.h"

namespace {

constexpr std::size_t fileSize = 2098230, paletteAt = 54, pixelsAt = 1078;

std::vector<std::uint8_t> bytesOf(const std::string& path) {
    const std::string s = readFile(path);
    return {s.begin(), s.end()};
}

bool writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out.flush());
}

std::vector<std::string> folderEntries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A world in which every ID 0..255 appears, in a pattern that differs along every axis.
int patternId(int x, int y, int z) { return (x * 7 + y * 13 + z * 31 + x * y) & 255; }

void fillPattern(World& world) {
    forEachCell([&](int x, int y, int z) { world.setBlock(x, y, z, patternId(x, y, z)); });
}

TEST(MapFile, SaveAndLoadRestoreEveryCell) {
    TempDir dir;
    World saved{catalogueRegistry()};
    fillPattern(saved);
    bool seen[256] = {};
    forEachCell([&](int x, int y, int z) { seen[saved.getBlock(x, y, z)] = true; });
    ASSERT_EQ(std::count(std::begin(seen), std::end(seen), true), 256);

    ASSERT_TRUE(saved.saveToBMP(dir.file("map.bmp").c_str()));
    EXPECT_EQ(std::filesystem::file_size(dir.file("map.bmp")), fileSize);
    EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"map.bmp"});

    World loaded{catalogueRegistry()};
    clearDirtyFlags(loaded);
    ASSERT_TRUE(loaded.loadFromBMP(dir.file("map.bmp").c_str()));
    long wrong = 0;
    forEachCell([&](int x, int y, int z) { wrong += loaded.getBlock(x, y, z) != saved.getBlock(x, y, z); });
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(loaded.hasPalette);
    EXPECT_EQ(std::memcmp(loaded.palette, saved.palette, sizeof saved.palette), 0);
    EXPECT_EQ(dirtyChunks(loaded).size(), 512u); // the next frame draws the loaded world
}

TEST(MapFile, FlatWorldFileHasTheExactHeaderDefaultColoursAndFloorTile) {
    TempDir dir;
    World world{catalogueRegistry()};
    world.generateFlatWorld();
    ASSERT_FALSE(world.hasPalette);
    ASSERT_TRUE(world.saveToBMP(dir.file("map.bmp").c_str()));
    EXPECT_TRUE(world.hasPalette);

    const std::vector<std::uint8_t> file = bytesOf(dir.file("map.bmp"));
    ASSERT_EQ(file.size(), fileSize);
    const std::uint8_t header[54] = {
        'B', 'M', 0x36, 0x04, 0x20, 0x00, 0, 0, 0, 0, 0x36, 0x04, 0, 0, // file size 2098230, pixels at 1078
        40, 0, 0, 0, 0x00, 0x08, 0, 0, 0x00, 0x04, 0, 0, 1, 0, 8, 0,   // 40, 2048, 1024, 1 plane, 8 bits
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::vector<std::uint8_t>(file.begin(), file.begin() + 54),
              std::vector<std::uint8_t>(std::begin(header), std::end(header)));

    for (int id = 0; id < 256; ++id) {
        const std::uint8_t entry[4] = {std::uint8_t(64 * id % 256), std::uint8_t(15 * id % 256),
                                       std::uint8_t(3 * id % 256), 0};
        ASSERT_EQ(std::memcmp(&file[paletteAt + 4 * std::size_t(id)], entry, 4), 0) << "colour " << id;
    }

    long wrong = 0;
    for (std::size_t r = 0; r < 1024; ++r)
        for (std::size_t c = 0; c < 2048; ++c)
            wrong += file[pixelsAt + r * 2048 + c] != (r < 128 && c < 128 ? 1 : 0);
    EXPECT_EQ(wrong, 0);
}

TEST(MapFile, DefaultPaletteColours) {
    World world{catalogueRegistry()};
    world.createDefaultPalette();
    EXPECT_TRUE(world.hasPalette);
    const struct {
        int id;
        std::uint8_t blue, green, red;
    } colours[] = {{0, 0, 0, 0}, {1, 64, 15, 3}, {4, 0, 60, 12}, {255, 192, 241, 253}, {86, 128, 10, 2}};
    for (const auto& c : colours) {
        EXPECT_EQ(world.palette[c.id][0], c.blue) << c.id;
        EXPECT_EQ(world.palette[c.id][1], c.green) << c.id;
        EXPECT_EQ(world.palette[c.id][2], c.red) << c.id;
        EXPECT_EQ(world.palette[c.id][3], 0) << c.id;
    }
}

TEST(MapFile, PixelsMapToCellsTileByTile) {
    const struct {
        int px, py, x, y, z;
    } cases[] = {{130, 5, 2, 1, 5},    {0, 128, 0, 16, 0},      {2047, 1023, 127, 127, 127}, {0, 0, 0, 0, 0},
                 {1920, 0, 0, 15, 0},  {127, 127, 127, 0, 127}, {128, 0, 0, 1, 0},           {1000, 700, 104, 87, 60}};
    TempDir dir;
    World world{catalogueRegistry()};
    for (const auto& c : cases) {
        int x = -1, y = -1, z = -1;
        pixelToWorld(c.px, c.py, x, y, z);
        EXPECT_EQ(x, c.x) << c.px << ", " << c.py;
        EXPECT_EQ(y, c.y) << c.px << ", " << c.py;
        EXPECT_EQ(z, c.z) << c.px << ", " << c.py;
        world.setBlock(c.x, c.y, c.z, 100 + c.px % 100);
    }
    // The saved file holds each cell at its pixel.
    ASSERT_TRUE(world.saveToBMP(dir.file("map.bmp").c_str()));
    const std::vector<std::uint8_t> file = bytesOf(dir.file("map.bmp"));
    ASSERT_EQ(file.size(), fileSize);
    for (const auto& c : cases)
        EXPECT_EQ(file[pixelsAt + std::size_t(c.py) * 2048 + std::size_t(c.px)], 100 + c.px % 100)
            << c.px << ", " << c.py;
}

TEST(MapFile, IdsAboveTheByteAreSavedAsTheirLowBits) {
    TempDir dir;
    World world{catalogueRegistry()};
    world.setBlock(2, 1, 5, 300);  // pixel (130, 5)
    world.setBlock(3, 1, 5, -5);   // pixel (131, 5)
    world.setBlock(4, 1, 5, 256);  // pixel (132, 5)
    ASSERT_TRUE(world.saveToBMP(dir.file("map.bmp").c_str()));
    const std::vector<std::uint8_t> file = bytesOf(dir.file("map.bmp"));
    ASSERT_EQ(file.size(), fileSize);
    const std::size_t at = pixelsAt + 5 * 2048 + 130;
    EXPECT_EQ(file[at], 44);
    EXPECT_EQ(file[at + 1], 251);
    EXPECT_EQ(file[at + 2], 0);
}

TEST(MapFile, LoadedPaletteIsWrittenBackUnchanged) {
    TempDir dir;
    World source{catalogueRegistry()};
    fillPattern(source);
    ASSERT_TRUE(source.saveToBMP(dir.file("first.bmp").c_str()));
    std::vector<std::uint8_t> file = bytesOf(dir.file("first.bmp"));
    for (std::size_t i = 0; i < 1024; ++i)
        file[paletteAt + i] = std::uint8_t(255 - i * 7);
    ASSERT_TRUE(writeBytes(dir.file("painted.bmp"), file));

    World world{catalogueRegistry()};
    ASSERT_TRUE(world.loadFromBMP(dir.file("painted.bmp").c_str()));
    ASSERT_TRUE(world.saveToBMP(dir.file("again.bmp").c_str()));
    EXPECT_TRUE(bytesOf(dir.file("again.bmp")) == file) << "the resaved file differs from the loaded one";
}

TEST(MapFile, LoaderLooksOnlyAtTheDepthField) {
    TempDir dir;
    World source{catalogueRegistry()};
    fillPattern(source);
    ASSERT_TRUE(source.saveToBMP(dir.file("map.bmp").c_str()));
    std::vector<std::uint8_t> file = bytesOf(dir.file("map.bmp"));
    // Wrong signature, file size, pixel offset, width, height and compression,
    // and bytes past the end: the pixels are still read from 1078 on.
    file[0] = 'X';
    file[1] = 'Y';
    file[2] = 7;
    file[10] = 0;
    file[18] = 100;
    file[19] = 0;
    file[22] = 5;
    file[23] = 0;
    file[30] = 1;
    file.insert(file.end(), 500, 0xEE);
    ASSERT_TRUE(writeBytes(dir.file("odd.bmp"), file));

    World world{catalogueRegistry()};
    ASSERT_TRUE(world.loadFromBMP(dir.file("odd.bmp").c_str()));
    long wrong = 0;
    forEachCell([&](int x, int y, int z) { wrong += world.getBlock(x, y, z) != patternId(x, y, z); });
    EXPECT_EQ(wrong, 0);
}

// A world whose cells, colours and dirty flags show whether a load touched it.
void expectUntouched(const World& world, bool hadPalette) {
    EXPECT_EQ(world.hasPalette, hadPalette);
    EXPECT_EQ(world.palette[9][0], 0xAB);
    EXPECT_TRUE(dirtyChunks(world).empty());
    long wrong = 0;
    forEachCell([&](int x, int y, int z) { wrong += world.getBlock(x, y, z) != (y == 0 ? 1 : 0); });
    EXPECT_EQ(wrong, 0);
}

TEST(MapFile, RefusedFilesLeaveTheWorldAsItWas) {
    TempDir dir;
    World source{catalogueRegistry()};
    fillPattern(source);
    ASSERT_TRUE(source.saveToBMP(dir.file("map.bmp").c_str()));
    const std::vector<std::uint8_t> good = bytesOf(dir.file("map.bmp"));

    std::vector<std::uint8_t> deep = good; // a full-size file claiming 24 bits per pixel
    deep[28] = 24;
    Picture small{8, 8, std::vector<std::uint8_t>(8 * 8 * 4, 0x80)};
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"one byte short", std::vector<std::uint8_t>(good.begin(), good.end() - 1)},
        {"half the pixels", std::vector<std::uint8_t>(good.begin(), good.begin() + pixelsAt + 2048 * 512)},
        {"header and colours only", std::vector<std::uint8_t>(good.begin(), good.begin() + pixelsAt)},
        {"cut inside the colours", std::vector<std::uint8_t>(good.begin(), good.begin() + 100)},
        {"cut before the depth field", std::vector<std::uint8_t>(good.begin(), good.begin() + 20)},
        {"empty", {}},
        {"24 bits per pixel, full size", deep},
        {"a small 24-bit picture", encodeBMP(small)},
        {"a small 32-bit picture", encodeBMP(small, BMPOptions{32, false, 0})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(writeBytes(dir.file("bad.bmp"), c.bytes));
        for (const bool hadPalette : {false, true}) {
            World world{catalogueRegistry()};
            world.generateFlatWorld();
            world.hasPalette = hadPalette;
            world.palette[9][0] = 0xAB;
            clearDirtyFlags(world);
            EXPECT_FALSE(world.loadFromBMP(dir.file("bad.bmp").c_str()));
            expectUntouched(world, hadPalette);
        }
    }

    World world{catalogueRegistry()};
    world.generateFlatWorld();
    world.palette[9][0] = 0xAB;
    clearDirtyFlags(world);
    EXPECT_FALSE(world.loadFromBMP(dir.file("missing.bmp").c_str()));
    EXPECT_FALSE(world.loadFromBMP(dir.path().c_str())); // a folder
    expectUntouched(world, false);
}

TEST(MapFile, SavingAgainReplacesTheFileAndKeepsItsMode) {
    TempDir dir;
    const std::string path = dir.file("map.bmp");
    World world{catalogueRegistry()};
    fillPattern(world);
    ASSERT_TRUE(world.saveToBMP(path.c_str()));
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);

    world.generateFlatWorld();
    ASSERT_TRUE(world.saveToBMP(path.c_str()));
    const std::vector<std::uint8_t> file = bytesOf(path);
    ASSERT_EQ(file.size(), fileSize);
    EXPECT_EQ(file[pixelsAt], 1);
    EXPECT_EQ(file[pixelsAt + 128], 0); // was patternId(0, 1, 0) = 13
    EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"map.bmp"});
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    // A relative name saves into the working folder.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    const bool relative = world.saveToBMP("other.bmp");
    std::filesystem::current_path(before);
    EXPECT_TRUE(relative);
    EXPECT_EQ(bytesOf(dir.file("other.bmp")), file);
}

TEST(MapFile, SaveClearsTemporariesLeftByAnInterruptedSave) {
    TempDir dir;
    const std::string path = dir.file("map.bmp");
    // What a save killed half-way leaves, beside files that only look alike.
    for (const char* name : {"map.bmp.saving-a1B2c3", "map.bmp.saving-zzzzzz", "map.bmp.saving-notes",
                             "other.bmp.saving-a1B2c3", "map.bmp.saving-a1B2c3.txt"})
        ASSERT_TRUE(writeBytes(dir.file(name), {1, 2, 3}));
    World world{catalogueRegistry()};
    world.generateFlatWorld();
    ASSERT_TRUE(world.saveToBMP(path.c_str()));
    const std::vector<std::string> expected = {"map.bmp", "map.bmp.saving-a1B2c3.txt", "map.bmp.saving-notes",
                                               "other.bmp.saving-a1B2c3"};
    EXPECT_EQ(folderEntries(dir.path()), expected);
}

// --- Saves that must fail and leave the old map exactly as it was ---------

// Root, whom permissions do not stop, saves as user nobody in a child
// process; anyone else saves as themselves.
constexpr uid_t nobodyId = 65534;
const bool asRoot = ::geteuid() == 0;

// Runs `body` in a child process, as the saving user, and returns its exit
// status, or -1 when it did not exit normally.
int inChild(const std::function<int()>& body) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (asRoot && (::setgroups(0, nullptr) != 0 || ::setgid(nobodyId) != 0 || ::setuid(nobodyId) != 0))
            ::_exit(90);
        ::_exit(body());
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// Makes the saving user the owner of a file or folder.
bool handToSaver(const std::string& path) { return !asRoot || ::chown(path.c_str(), nobodyId, nobodyId) == 0; }

// Exit codes of the child that runs a save.
constexpr int saveFailed = 0, saveSucceeded = 1;

int saveIn(World& world, const std::string& path) {
    return world.saveToBMP(path.c_str()) ? saveSucceeded : saveFailed;
}

// A folder holding a saved map, and a different world to save over it.
struct OldMap {
    TempDir dir;
    std::string folder, path;
    std::vector<std::uint8_t> bytes;
    World newer{catalogueRegistry()};

    OldMap() {
        ::chmod(dir.path().c_str(), 0755); // let user nobody reach inside
        folder = dir.file("saves");
        std::filesystem::create_directory(folder);
        path = folder + "/map.bmp";
        World old{catalogueRegistry()};
        fillPattern(old);
        if (!old.saveToBMP(path.c_str()))
            ADD_FAILURE() << "could not write the old map";
        bytes = bytesOf(path);
        newer.generateFlatWorld();
    }
    ~OldMap() { ::chmod(folder.c_str(), 0755); } // so that the scratch folder can be removed

    void expectIntact() const {
        EXPECT_TRUE(bytesOf(path) == bytes) << "the old map was changed";
        EXPECT_EQ(folderEntries(folder), std::vector<std::string>{"map.bmp"}) << "a temporary file was left";
    }

    // The saved map now holds the flat world, whose first layer above the floor is air.
    bool replaced() const { return bytesOf(path).at(pixelsAt + 128) == 0 && bytes.at(pixelsAt + 128) != 0; }
};

TEST(MapFileFailures, FolderWithoutWritePermission) {
    OldMap map;
    // The map itself is the saver's and writable; the folder is not writable: no new file can be made.
    ASSERT_TRUE(handToSaver(map.path));
    ASSERT_TRUE(handToSaver(map.folder));
    ASSERT_EQ(::chmod(map.folder.c_str(), 0555), 0);
    EXPECT_EQ(inChild([&] { return saveIn(map.newer, map.path); }), saveFailed);
    map.expectIntact();

    // The same with the folder writable saves: the failure came from the folder.
    ASSERT_EQ(::chmod(map.folder.c_str(), 0755), 0);
    EXPECT_EQ(inChild([&] { return saveIn(map.newer, map.path); }), saveSucceeded);
    EXPECT_TRUE(map.replaced());
}

TEST(MapFileFailures, ReadOnlyMapInWritableFolder) {
    OldMap map;
    // The folder lets the saver create and rename files, but the map is read-only
    // (and, under root, not even the saver's).
    ASSERT_TRUE(handToSaver(map.folder));
    ASSERT_EQ(::chmod(map.path.c_str(), 0444), 0);
    EXPECT_EQ(inChild([&] { return saveIn(map.newer, map.path); }), saveFailed);
    map.expectIntact();

    // The same with the map the saver's own and writable saves: the failure
    // came from the map's permissions.
    ASSERT_TRUE(handToSaver(map.path));
    ASSERT_EQ(::chmod(map.path.c_str(), 0644), 0);
    EXPECT_EQ(inChild([&] { return saveIn(map.newer, map.path); }), saveSucceeded);
    EXPECT_TRUE(map.replaced());
}

// Sets or clears the immutable attribute; false with errno set when the filesystem refuses.
bool setImmutable(const std::string& path, bool on) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return ok;
}

TEST(MapFileFailures, ImmutableMap) {
    OldMap map;
    if (!setImmutable(map.path, true))
        GTEST_SKIP() << "cannot make a file immutable here (" << std::strerror(errno)
                     << "): the filesystem or the missing capability does not allow chattr +i";
    struct Restore {
        const std::string& path;
        ~Restore() { setImmutable(path, false); }
    } restore{map.path};
    // Even root cannot replace it: the save must fail, not work around it.
    EXPECT_FALSE(map.newer.saveToBMP(map.path.c_str()));
    map.expectIntact();
}

TEST(MapFileFailures, DiskFullWhileWriting) {
    OldMap map;
    ASSERT_TRUE(handToSaver(map.path));
    ASSERT_TRUE(handToSaver(map.folder));
    // The process may not write files past 1 MB: the new map fails half-way.
    auto saveWithLimit = [&](rlim_t bytes) {
        return inChild([&] {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{bytes, bytes};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                return 91;
            return saveIn(map.newer, map.path);
        });
    };
    EXPECT_EQ(saveWithLimit(1 << 20), saveFailed);
    map.expectIntact();
    EXPECT_EQ(saveWithLimit(fileSize - 1), saveFailed); // one byte too few
    map.expectIntact();

    EXPECT_EQ(saveWithLimit(fileSize), saveSucceeded);
    EXPECT_TRUE(map.replaced());
}

} // namespace
