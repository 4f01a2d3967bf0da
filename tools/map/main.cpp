// cubeshore-map: makes, draws and checks Cubeshore's map files.
//
//   cubeshore-map generate [--seed N] [--flat] [--force] OUT.bmp
//   cubeshore-map render [--force] MAP.bmp OUT.png [--layer Y] [--scale N] [--img DIR]
//   cubeshore-map info MAP.bmp
//
// Every failure is one line on standard error, "cubeshore-map: ...", and a
// non-zero exit: 2 for a wrong command line, 1 for everything else.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "block/bmp_header.h"
#include "block/catalogue.h"
#include "block/data_folder.h"
#include "landscape.h"
#include "png_image.h"
#include "render.h"
#include "files/regular_file.h"
#include "files/safe_write.h"
#include "world/map_file.h"
#include "world/world.h"

namespace {

// Printed in full only for a help request, on standard output with status 0. A wrong command line
// gets one line on standard error that points here.
const char* const usage =
    "usage: cubeshore-map generate [--seed N] [--flat] [--force] OUT.bmp\n"
    "       cubeshore-map render [--force] MAP.bmp OUT.png [--layer Y] [--scale N] [--img DIR]\n"
    "       cubeshore-map info MAP.bmp\n"
    "\n"
    "generate  writes a new world in the game's map format: hills, sea, caves,\n"
    "          ores and trees from the seed (a random one, printed, when none is\n"
    "          given), or with --flat the flat world of a first start. The same\n"
    "          seed always gives the same file. An existing OUT.bmp is replaced\n"
    "          only with --force.\n"
    "render    draws the world from above as a PNG picture: each column's highest\n"
    "          block in its picture's colour, lighter the higher it is; or one\n"
    "          layer Y (0 to 127). --scale N: N x N pixels a cell (1 to 16,\n"
    "          default 4). --img DIR: the block pictures (default: the\n"
    "          game's, found as the game finds them).\n"
    "          An existing OUT.png is replaced only with --force, and never\n"
    "          when it is the map itself.\n"
    "info      says whether the game loads the map, and counts its cells by type.\n";

// Carries only the exit status, since fail has already printed the message. Throwing it instead of
// calling exit unwinds the stack, so worlds and buffers are freed before main returns the status.
struct Failure {
    int status;
};

// One line on standard error; the caller returns the status.
[[noreturn]] void fail(int status, const std::string& message) {
    std::fprintf(stderr, "cubeshore-map: %s\n", message.c_str());
    throw Failure{status};
}

[[noreturn]] void badUsage(const std::string& message) { fail(2, message + " (see cubeshore-map --help)"); }

// Arguments after the command: options with their values, and the rest in order.
struct Arguments {
    std::vector<std::string> files;
    std::vector<std::pair<std::string, std::string>> options;
};

// Starts at index 2, past the program name and the command. Files and options may come in any
// order, and what counts as an option depends on the two lists the command passes in.
Arguments parse(int argc, char** argv, const std::vector<std::string>& flags, const std::vector<std::string>& valued) {
    Arguments result;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        auto among = [&arg](const std::vector<std::string>& names) {
            return std::find(names.begin(), names.end(), arg) != names.end();
        };
        if (among(flags)) {
            result.options.emplace_back(arg, "");
        } else if (among(valued)) {
            // The next argument is taken as the value whatever it looks like: in "--seed --flat"
            // the seed text becomes "--flat", which number then refuses.
            if (i + 1 >= argc)
                badUsage(arg + " needs a value");
            result.options.emplace_back(arg, argv[++i]);
        } else if (arg.size() > 1 && arg[0] == '-') {
            badUsage("unknown option " + arg + " for " + argv[1]);
        } else {
            // A lone "-" lands here too, as an ordinary file name, because an option needs at
            // least one character after the dash.
            result.files.push_back(arg);
        }
    }
    return result;
}

// Null when the option was not given. A flag is stored with an empty value, so callers test the
// pointer, not the text. When an option is repeated the last one wins: "--scale 2 --scale 8" gives
// 8. The pointer looks into args and is good only while args lives.
const std::string* optionValue(const Arguments& args, const std::string& name) {
    const std::string* value = nullptr;
    for (const auto& option : args.options)
        if (option.first == name)
            value = &option.second;
    return value;
}

// A whole decimal number from low to high, or a usage failure naming the option.
std::uint64_t number(const std::string& text, const std::string& option, std::uint64_t low, std::uint64_t high) {
    // The largest 64-bit number, 18446744073709551615, has 20 digits, so longer text is refused,
    // even if it only has leading zeros. Checking each character matters because strtoull by
    // itself accepts leading spaces and signs, and would turn "-1" into that largest number.
    bool digits = !text.empty() && text.size() <= 20;
    for (char c : text)
        digits = digits && c >= '0' && c <= '9';
    // strtoull sets errno on overflow but never clears it. 99999999999999999999 has 20 digits and
    // passes the check above; strtoull then returns the largest value, which would be within range
    // for a seed, so only ERANGE gives it away.
    errno = 0;
    const unsigned long long value = digits ? std::strtoull(text.c_str(), nullptr, 10) : 0;
    if (!digits || errno == ERANGE || value < low || value > high)
        badUsage(option + " takes a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
                 ", not \"" + text + "\"");
    return value;
}

// Must run before a command indexes args.files, which may be empty or too short until this has
// passed.
void expectFiles(const Arguments& args, std::size_t count, const char* what) {
    if (args.files.size() != count)
        badUsage(std::string("expected ") + what);
}

std::unique_ptr<World> emptyWorld() { return std::make_unique<World>(BlockRegistry(sequentialSlots())); }

// Loads a map exactly as the game does at start-up.
std::unique_ptr<World> loadMap(const std::string& path) {
    // Never waits on a FIFO: what is not a file is refused by the loader below.
    OpenRefusal refusal = OpenRefusal::none;
    // This open serves only to get the system's reason for a file that cannot be opened, so the
    // handle is closed at once and the loader goes by the path again. Any other refusal falls
    // through to the loader, which words its own reason.
    if (FILE* probe = openRegularFileToRead(path.c_str(), refusal))
        std::fclose(probe);
    else if (refusal == OpenRefusal::cannotOpen)
        fail(1, "cannot read " + path + ": " + std::strerror(errno));
    std::unique_ptr<World> world = emptyWorld();
    std::string reason;
    if (!world->loadFromBMP(path.c_str(), &reason))
        fail(1, path + ": the game does not load this file" + (reason.empty() ? "" : ": " + reason));
    return world;
}

// A file the player may have made is replaced only when asked for.
void refuseToReplaceWithoutForce(const Arguments& args, const std::string& out) {
    struct stat existing {};
    // lstat looks at the link itself, so even a symbolic link that points nowhere counts as
    // existing.
    if (optionValue(args, "--force") == nullptr && ::lstat(out.c_str(), &existing) == 0)
        fail(1, out + " already exists; add --force to replace it");
}

// Whether two paths name one file, through links of either kind.
bool sameFile(const std::string& a, const std::string& b) {
    struct stat first {
    }, second{};
    // stat follows symbolic links, and hard links share an inode. Inode numbers are unique only
    // within one device, hence both comparisons. When either path does not exist the answer is
    // false, so a new output file passes.
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

// Callers set errno to 0 just before writing. If it is still 0 here, the system gave no reason and
// the message ends after the file name.
[[noreturn]] void failToWrite(const std::string& out) {
    fail(1, "cannot write " + out + (errno ? std::string(": ") + std::strerror(errno) : std::string()));
}

int generate(int argc, char** argv) {
    const Arguments args = parse(argc, argv, {"--flat", "--force"}, {"--seed"});
    expectFiles(args, 1, "one output file: generate [--seed N] [--flat] [--force] OUT.bmp");
    const std::string& out = args.files[0];
    const bool flat = optionValue(args, "--flat") != nullptr;
    const std::string* seedText = optionValue(args, "--seed");
    if (flat && seedText)
        badUsage("--flat takes no seed");
    // Two draws fill the upper and lower 32 bits. The seed is printed at the end, so a random
    // world can be made again with --seed.
    const std::uint64_t seed = seedText ? number(*seedText, "--seed", 0, UINT64_MAX)
                                        : (std::uint64_t(std::random_device()()) << 32) ^ std::random_device()();

    // Asked before any world is built, so a refusal comes at once.
    refuseToReplaceWithoutForce(args, out);

    std::unique_ptr<World> world = emptyWorld();
    if (flat) {
        world->generateFlatWorld();
    } else {
        const landscape::Cells cells = landscape::generate(seed);
        for (int x = 0; x < worldSize; ++x)
            for (int y = 0; y < worldSize; ++y)
                for (int z = 0; z < worldSize; ++z)
                    world->setBlock(x, y, z, cells.at(x, y, z));
    }
    // Clears what earlier calls left behind, so that failToWrite cannot report an unrelated error.
    errno = 0;
    if (!world->saveToBMP(out.c_str()))
        failToWrite(out);
    if (flat)
        std::printf("%s: the flat world of a first start\n", out.c_str());
    else
        std::printf("%s: landscape from seed %" PRIu64 "\n", out.c_str(), seed);
    return 0;
}

int render(int argc, char** argv) {
    const Arguments args = parse(argc, argv, {"--force"}, {"--layer", "--scale", "--img"});
    expectFiles(args, 2, "a map and an output picture: render MAP.bmp OUT.png");
    const std::string& map = args.files[0];
    const std::string& out = args.files[1];
    // Stands apart from the --force check, so --force cannot override it, and comes first because
    // advice to add --force would be wrong here.
    if (sameFile(map, out))
        fail(1, out + " is the map " + map + " itself; name another file for the picture");
    refuseToReplaceWithoutForce(args, out);
    // Options not given keep the defaults of RenderOptions.
    RenderOptions options;
    if (const std::string* layer = optionValue(args, "--layer"))
        options.layer = int(number(*layer, "--layer", 0, worldSize - 1));
    if (const std::string* scale = optionValue(args, "--scale"))
        options.scale = int(number(*scale, "--scale", 1, 16));
    const std::unique_ptr<World> world = loadMap(map);

    const std::string* img = optionValue(args, "--img");
    // No slash is added between the two parts, so the folder has to bring its own or be empty.
    const std::string pictures = img ? *img : findDataFolder() + "img";
    struct stat folder {};
    if (::stat(pictures.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode))
        fail(1, "no folder of block pictures at " + pictures + " (name it with --img DIR)");
    BlockColours colours(pictures);
    std::string error;
    // An empty picture is the sign of failure, and error then holds the message.
    const png::Image picture = renderWorld(*world, colours, options, error);
    if (picture.empty())
        fail(1, error);
    // The whole PNG is built in memory first, so a picture libpng refuses leaves an existing
    // output file untouched.
    const std::vector<std::uint8_t> bytes = png::encode(picture);
    if (bytes.empty())
        fail(1, "libpng could not encode the picture");
    errno = 0;
    if (!writeFileAtomically(out, bytes))
        failToWrite(out);
    return 0;
}

int info(int argc, char** argv) {
    const Arguments args = parse(argc, argv, {}, {});
    expectFiles(args, 1, "one map file: info MAP.bmp");
    const std::string& path = args.files[0];
    // A map that does not load ends the command here with status 1, so everything below describes
    // a map the game accepts.
    const std::unique_ptr<World> world = loadMap(path);

    struct stat st {};
    ::stat(path.c_str(), &st);
    // Zeros stand in when the file cannot be opened again or is too short. A partial read is wiped
    // as well, so the lines below print 0 x 0 rather than numbers from half a header.
    std::uint8_t header[bmpHeaderSize] = {};
    OpenRefusal refusal = OpenRefusal::none;
    if (FILE* in = openRegularFileToRead(path.c_str(), refusal)) {
        if (std::fread(header, 1, sizeof header, in) != sizeof header)
            std::memset(header, 0, sizeof header);
        std::fclose(in);
    }
    std::printf("%s: the game loads this map\n", path.c_str());
    std::printf("file: %lld bytes\n", static_cast<long long>(st.st_size));
    // The oldest bitmaps have a 12-byte information header of 16-bit fields.
    const bool core = readLE32(header + 14) == 12;
    // The information header follows the 14-byte file header. With 16-bit fields, width, height
    // and bits lie at 18, 20 and 24; with 32-bit sizes they lie at 18, 22 and 28. The casts keep
    // the sign, so a negative height, which means rows stored top first, prints as negative.
    const int width = core ? int(std::int16_t(readLE16(header + 18))) : int(std::int32_t(readLE32(header + 18)));
    const int height = core ? int(std::int16_t(readLE16(header + 20))) : int(std::int32_t(readLE32(header + 22)));
    const unsigned bits = unsigned(readLE16(header + (core ? 24 : 28)));
    std::printf("picture: %d x %d pixels, %u bits a pixel\n", width, height, bits);
    std::printf("world: %d x %d x %d cells\n", worldSize, worldSize, worldSize);

    // Each cell is counted once, so the counts add up to the number of cells in the world. The
    // mask keeps the index within 0 to 255 whatever getBlock returns.
    std::vector<long> counts(blockTypeCount, 0);
    for (int x = 0; x < worldSize; ++x)
        for (int y = 0; y < worldSize; ++y)
            for (int z = 0; z < worldSize; ++z)
                ++counts[std::size_t(world->getBlock(x, y, z) & 255)];
    std::printf("cells by block type (ID, name, cells):\n");
    for (int id = 0; id < blockTypeCount; ++id)
        if (counts[std::size_t(id)] > 0)
            std::printf("%5d  %-32s %9ld\n", id, blockCatalogue()[std::size_t(id)].name.c_str(),
                        counts[std::size_t(id)]);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // With no arguments argv[1] is null, which a string must not be built from; the empty command
    // then leads to "no command given".
    const std::string command = argc > 1 ? argv[1] : "";
    try {
        // Help is recognised only as the command itself: "render --help" reaches parse and fails
        // there as an unknown option.
        if (command == "--help" || command == "-h" || command == "help") {
            std::fputs(usage, stdout);
            return 0;
        }
        if (command == "generate")
            return generate(argc, argv);
        if (command == "render")
            return render(argc, argv);
        if (command == "info")
            return info(argc, argv);
        // Has to stay inside the try block: it reports by throwing, and the handler below turns
        // that into exit status 2.
        badUsage(command.empty() ? "no command given" : "unknown command " + command);
    } catch (const Failure& failure) {
        return failure.status;
    }
}
