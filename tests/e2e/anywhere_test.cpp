// The game started from a folder that holds no pictures: it finds them beside
// its executable, or where `cmake --install` or the Debian package put them,
// and still reads and writes map.bmp in the folder it was started from.
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "support/image_magick.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

class AnywhereJourney : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        fs::remove(folder.file("img")); // the working folder holds no pictures
    }

    // Starts `binary` and plays: every picture is read from `pictures`, the
    // floor shows soil, and a save writes map.bmp into the working folder.
    void playWithPicturesFrom(const std::string& binary, const fs::path& pictures) {
        ASSERT_NO_FATAL_FAILURE(launch(binary));
        ASSERT_TRUE(game->waitForLine("Load failed... Generating new world.", 60).has_value());
        const std::string added = "[ATLAS] Added: " + (fs::canonical(pictures) / "img/").string();
        int atlas = 0;
        for (const std::string& line : game->lines()) {
            EXPECT_NE(line.rfind("[ERROR]", 0), 0u) << line;
            atlas += line.rfind(added, 0) == 0 ? 1 : 0;
        }
        EXPECT_EQ(atlas, 306) << "not every picture came from " << pictures;

        pressStart();
        const Picture view = waitUntilLanded();
        const Rgb soil = view.mean(Rect{0, 420, 800, 180});
        EXPECT_GT(soil.r, soil.b + 10) << "the ground is not brownish: " << describe(soil);
        EXPECT_GT(channelDistance(soil, skyColor), 60) << describe(soil);

        ASSERT_NO_FATAL_FAILURE(primeLook());
        EXPECT_EQ(saveFromMenu(), "World saved successfully!");
        EXPECT_EQ(strayFiles(), std::vector<std::string>{"map.bmp"});
        EXPECT_FALSE(fs::exists(fs::path(binary).parent_path() / "map.bmp"));
    }

    TempDir elsewhere;
};

constexpr int iconSizes[] = {CUBESHORE_ICON_SIZES};

// The icon at every size, under share/ as desktops look for it: a PNG picture
// that ImageMagick reads at that size, a block on a transparent ground.
void expectIcons(const fs::path& share) {
    for (int size : iconSizes) {
        const std::string n = std::to_string(size);
        const fs::path icon = share / "icons/hicolor" / (n + "x" + n) / "apps/cubeshore.png";
        SCOPED_TRACE(icon.string());
        ASSERT_TRUE(fs::is_regular_file(icon));
        EXPECT_EQ(programOutput({CUBESHORE_IMAGEMAGICK, icon.string(), "-format", "%m %w %h", "info:"}),
                  "PNG " + n + " " + n);
        const std::vector<std::uint8_t> rgba = imageMagickPixels({icon.string()}).front();
        ASSERT_EQ(rgba.size(), std::size_t(size) * std::size_t(size) * 4);
        auto alphaAt = [&](int x, int y) {
            return rgba[(std::size_t(y) * std::size_t(size) + std::size_t(x)) * 4 + 3];
        };
        EXPECT_EQ(alphaAt(0, 0), 0) << "the corner is not transparent";
        EXPECT_EQ(alphaAt(size / 2, size / 2), 255) << "no block in the middle";
    }
}

// The copyright file in Debian's machine-readable format, and the changelog
// compressed as Debian keeps it, naming this version first.
void expectDocuments(const fs::path& doc) {
    const std::string copyright = readFile((doc / "copyright").string());
    EXPECT_EQ(copyright.rfind("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n", 0), 0u)
        << copyright;
    EXPECT_NE(copyright.find("\nFiles: *\n"), std::string::npos) << copyright;
    const std::optional<std::string> changelog = programOutput({"gzip", "-dc", (doc / "changelog.gz").string()});
    ASSERT_TRUE(changelog.has_value()) << "no changelog.gz in " << doc;
    EXPECT_EQ(changelog->rfind("cubeshore (" CUBESHORE_VERSION ") ", 0), 0u) << *changelog;
}

TEST_F(AnywhereJourney, FindsItsPicturesBesideItsExecutable) {
    const fs::path copy = fs::path(elsewhere.path()) / "cubeshore";
    fs::copy_file(CUBESHORE_GAME_BINARY, copy);
    fs::create_directory_symlink(fs::path(CUBESHORE_SOURCE_DIR) / "img", fs::path(elsewhere.path()) / "img");
    playWithPicturesFrom(copy.string(), elsewhere.path());
}

TEST_F(AnywhereJourney, AnInstalledCopyStartsFromAnEmptyFolder) {
    const fs::path prefix = elsewhere.path();
    ASSERT_EQ(runProgram({CUBESHORE_CMAKE, "--install", CUBESHORE_BUILD_DIR, "--prefix", prefix.string()}, ""), 0);

    const fs::path bin = prefix / CUBESHORE_INSTALL_BINDIR, data = prefix / CUBESHORE_INSTALL_DATADIR;
    EXPECT_EQ(readFile((data / "cubeshore/img/soil/top.bmp").string()),
              readFile(std::string(CUBESHORE_SOURCE_DIR) + "/img/soil/top.bmp"));
    EXPECT_EQ(fs::exists(bin / "cubeshore-map"), bool(CUBESHORE_MAP_TOOL_BUILT));
    // The desktop entry starts the copy that was installed.
    const std::string entry = readFile((data / "applications/cubeshore.desktop").string());
    EXPECT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0u) << entry;
    EXPECT_NE(entry.find("\nExec=\"" + (bin / "cubeshore").string() + "\"\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nIcon=cubeshore\n"), std::string::npos) << entry;
    // The desktop matches the window to the entry by its WM_CLASS.
    EXPECT_NE(entry.find("\nStartupWMClass=Cubeshore\n"), std::string::npos) << entry;
    expectIcons(data);
    expectDocuments(data / "doc/cubeshore");

    playWithPicturesFrom((bin / "cubeshore").string(), data / "cubeshore");
}

// `cpack -G DEB` as the README says, the package looked into with dpkg-deb
// and checked by lintian, and the game unpacked from it played.
TEST_F(AnywhereJourney, TheDebianPackageHoldsTheGameAndItsFilesAndNamesItsLibraries) {
    const fs::path made = fs::path(elsewhere.path()) / "made";
    ASSERT_EQ(runProgram({CUBESHORE_CPACK, "--config", std::string(CUBESHORE_BUILD_DIR) + "/CPackConfig.cmake", "-G",
                          "DEB", "-B", made.string()},
                         ""),
              0);
    std::vector<fs::path> debs;
    for (const auto& entry : fs::directory_iterator(made))
        if (entry.path().extension() == ".deb")
            debs.push_back(entry.path());
    ASSERT_EQ(debs.size(), 1u);
    const std::string deb = debs.front().string();
    EXPECT_EQ(debs.front().filename().string().rfind("cubeshore_", 0), 0u) << deb;

    const std::optional<std::string> contents = programOutput({"dpkg-deb", "-c", deb});
    ASSERT_TRUE(contents.has_value());
    // A package of the games section has its programs in /usr/games.
    std::vector<std::string> wanted{"usr/games/cubeshore", "usr/share/applications/cubeshore.desktop",
                                    "usr/share/doc/cubeshore/copyright", "usr/share/doc/cubeshore/changelog.gz",
                                    "usr/share/man/man6/cubeshore.6.gz"};
    if (CUBESHORE_MAP_TOOL_BUILT)
        wanted.insert(wanted.end(), {"usr/games/cubeshore-map", "usr/share/man/man6/cubeshore-map.6.gz"});
    for (int size : iconSizes)
        wanted.push_back("usr/share/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) +
                         "/apps/cubeshore.png");
    std::size_t shippedPictures = 0;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(CUBESHORE_SOURCE_DIR) / "img"))
        if (entry.is_regular_file()) {
            wanted.push_back("usr/share/cubeshore/img/" +
                             fs::relative(entry.path(), fs::path(CUBESHORE_SOURCE_DIR) / "img").string());
            ++shippedPictures;
        }
    EXPECT_GT(shippedPictures, 300u);
    for (const std::string& file : wanted)
        EXPECT_NE(contents->find(" ./" + file + "\n"), std::string::npos) << file << " is not in the package";
    EXPECT_EQ(contents->find(" ./usr/bin/"), std::string::npos) << *contents;
    EXPECT_EQ(programOutput({"dpkg-deb", "-f", deb, "Version"}), CUBESHORE_VERSION "\n");

    // Found by dpkg-shlibdeps from the programs themselves: freeglut, GL, GLU and libpng.
    const std::optional<std::string> depends = programOutput({"dpkg-deb", "-f", deb, "Depends"});
    ASSERT_TRUE(depends.has_value());
    for (const char* library : {"(libglut|freeglut)[0-9.]*", "libgl1", "libglu1[-a-z]*", "libpng[0-9-]*"})
        EXPECT_TRUE(std::regex_search(*depends, std::regex(std::string("(^|[ ,|])") + library + "( |,|$|\n)")))
            << library << " is not among " << *depends;

    // Debian's own checks: no error (a copyright file, a changelog, stripped
    // programs where a games package keeps them) and no warning (a manual
    // page for each program). Its exit status is not 0 when it finds an error.
    const TempDir lintianOut;
    const int lintian = runProgram({"/bin/sh", "-c", "lintian --no-tag-display-limit \"$1\" >\"$2\" 2>&1", "sh", deb,
                                    lintianOut.file("out")},
                                   "");
    const std::string findings = readFile(lintianOut.file("out"));
    EXPECT_EQ(lintian, 0) << findings;
    EXPECT_FALSE(std::regex_search(findings, std::regex("(^|\n)[EW]: "))) << findings;

    const fs::path unpacked = fs::path(elsewhere.path()) / "unpacked";
    ASSERT_EQ(runProgram({"dpkg-deb", "-x", deb, unpacked.string()}, ""), 0);
    expectIcons(unpacked / "usr/share");
    expectDocuments(unpacked / "usr/share/doc/cubeshore");
    const std::string entry = readFile((unpacked / "usr/share/applications/cubeshore.desktop").string());
    EXPECT_NE(entry.find("\nExec=\"/usr/games/cubeshore\"\n"), std::string::npos) << entry;
    playWithPicturesFrom((unpacked / "usr/games/cubeshore").string(), unpacked / "usr/share/cubeshore");
}

} // namespace
} // namespace e2e
