// Writing a file so that it holds its old contents or all of the new ones:
// through links, keeping its mode and owner, and never losing it when the
// write fails or is killed.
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

#include "files/safe_write.h"
#include "support/bytes.h"
#include "support/folder.h"
#include "support/temp_dir.h"

namespace {

// As large as a map file: a write of it can be cut off half-way.
constexpr std::size_t fileSize = 2098230;

// Contents that differ from each other's at every byte.
std::vector<std::uint8_t> pattern(std::uint8_t seed) {
    std::vector<std::uint8_t> bytes(fileSize);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = std::uint8_t(i * 7 + i / 251 + seed * 2 + 1);
    return bytes;
}
const std::vector<std::uint8_t> older = pattern(0), newer = pattern(1);

// A write killed while writing leaves its temporary file; the next write
// removes it, and nothing else: a player's files that only look alike stay.
TEST(SafeWrite, NextWriteClearsWhatAKilledWriteLeftAndNothingElse) {
    TempDir dir;
    const std::string path = dir.file("map.bmp");
    ASSERT_TRUE(writeFileAtomically(path, older));
    const std::vector<std::string> players = {"map.bmp.saving-a1B2c3", "map.bmp.saving-backup", "map.bmp.saving-notes",
                                              "map.bmp.saving-a1B2c3.txt", "other.bmp.saving-a1B2c3"};
    const std::vector<std::uint8_t> notes = {1, 2};
    for (const std::string& name : players)
        ASSERT_TRUE(writeBytes(dir.file(name), name == "map.bmp.saving-backup" ? older : notes));

    // A writer allowed files of 1 MB only is killed by the system (SIGXFSZ)
    // half-way through writing the file.
    ASSERT_TRUE(killedWritingPast(1u << 20, [&] { writeFileAtomically(path, newer); }))
        << "the writer was not killed while writing";
    EXPECT_EQ(fileBytes(path), older) << "the killed write changed the file";
    std::vector<std::string> left = folderEntries(dir.path());
    ASSERT_EQ(left.size(), players.size() + 2) << "the killed write left no temporary file";

    ASSERT_TRUE(writeFileAtomically(path, newer));
    std::vector<std::string> expected = players;
    expected.push_back("map.bmp");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(folderEntries(dir.path()), expected);
    EXPECT_EQ(fileBytes(dir.file("map.bmp.saving-backup")), older);
    EXPECT_EQ(fileBytes(dir.file("map.bmp.saving-a1B2c3")), notes);
}

// A file written with `held` is locked from before it has its name until
// its writer lets it go; a killed writer's lock goes with it.
Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

TEST(SafeWrite, AHeldFileIsLockedUntilItsWriterLetsItGoOrDies) {
    TempDir dir;
    const std::string path = dir.file("map.unsaved.bmp");
    int held = -1;
    ASSERT_TRUE(replaceFile(path, bytesOf("first"), nullptr, &held));
    ASSERT_GE(held, 0);
    EXPECT_TRUE(heldByAWriter(path));
    int next = -1;
    ASSERT_TRUE(replaceFile(path, bytesOf("second"), nullptr, &next));
    ::close(held); // the file it replaced
    EXPECT_TRUE(heldByAWriter(path));
    ::close(next);
    EXPECT_FALSE(heldByAWriter(path));
    EXPECT_FALSE(heldByAWriter(dir.file("none.bmp")));

    const pid_t writer = ::fork();
    if (writer == 0) {
        int fd = -1;
        if (!replaceFile(path, bytesOf("third"), nullptr, &fd))
            ::_exit(1);
        ::pause();
    }
    ASSERT_GT(writer, 0);
    for (int i = 0; i < 6000 && !heldByAWriter(path); ++i)
        ::usleep(10000);
    EXPECT_TRUE(heldByAWriter(path)) << "the other process's file is not locked";
    ::kill(writer, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    EXPECT_FALSE(heldByAWriter(path)) << "a killed writer's lock stayed";
    EXPECT_EQ(readFile(path), "third");
}

TEST(SafeWrite, SymbolicLinkIsWrittenThroughToItsTarget) {
    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::string>> links; // name, what it points to
        bool targetExists;
    } cases[] = {
        {"a link into another folder", {{"map.bmp", "worlds/island.bmp"}}, true},
        {"a chain of two links, the last absolute",
         {{"map.bmp", "second.bmp"}, {"second.bmp", "@/worlds/island.bmp"}},
         true},
        {"a link whose target is not there yet", {{"map.bmp", "worlds/island.bmp"}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        std::filesystem::create_directory(dir.file("worlds"));
        const std::string target = dir.file("worlds/island.bmp");
        if (c.targetExists) {
            ASSERT_TRUE(writeFileAtomically(target, older));
        }
        for (const auto& link : c.links) {
            std::string to = link.second;
            if (to[0] == '@')
                to = dir.path() + to.substr(1);
            ASSERT_EQ(::symlink(to.c_str(), dir.file(link.first).c_str()), 0);
        }

        EXPECT_EQ(followLinks(dir.file("map.bmp")), target);
        EXPECT_TRUE(writeFileAtomically(dir.file("map.bmp"), newer));
        for (const auto& link : c.links) {
            struct stat info {};
            ASSERT_EQ(::lstat(dir.file(link.first).c_str(), &info), 0);
            EXPECT_TRUE(S_ISLNK(info.st_mode)) << link.first << " is no longer a link";
        }
        EXPECT_EQ(fileBytes(target), newer);
        std::vector<std::string> expectedHere = {"map.bmp", "worlds"};
        if (c.links.size() == 2)
            expectedHere.insert(expectedHere.begin() + 1, "second.bmp");
        EXPECT_EQ(folderEntries(dir.path()), expectedHere);
        EXPECT_EQ(folderEntries(dir.file("worlds")), std::vector<std::string>{"island.bmp"});
    }
}

TEST(SafeWrite, WriteKeepsTheOwnerOfAnExistingFile) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can write a file that another user owns and keep that owner";
    TempDir dir;
    const std::string path = dir.file("map.bmp");
    ASSERT_TRUE(writeFileAtomically(path, older));
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(writeFileAtomically(path, newer));
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 65534u);
    EXPECT_EQ(info.st_gid, 65534u);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(fileBytes(path), newer);
}

// --- Writes that must fail and leave the old file exactly as it was -------

// Root, whom permissions do not stop, writes as user nobody in a child
// process; anyone else writes as themselves.
constexpr uid_t nobodyId = 65534;
const bool asRoot = ::geteuid() == 0;

// Runs `body` in a child process, as the writing user, and returns its exit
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

// Makes the writing user the owner of a file or folder.
bool handToWriter(const std::string& path) { return !asRoot || ::chown(path.c_str(), nobodyId, nobodyId) == 0; }

// Exit codes of the child that runs a write.
constexpr int writeFailed = 0, writeSucceeded = 1;

int writeIn(const std::string& path) { return writeFileAtomically(path, newer) ? writeSucceeded : writeFailed; }

// A folder holding a file, and other contents to write over it.
struct OldFile {
    TempDir dir;
    std::string folder, path;

    OldFile() {
        ::chmod(dir.path().c_str(), 0755); // let user nobody reach inside
        folder = dir.file("saves");
        std::filesystem::create_directory(folder);
        path = folder + "/map.bmp";
        if (!writeFileAtomically(path, older))
            ADD_FAILURE() << "could not write the old file";
    }
    ~OldFile() { ::chmod(folder.c_str(), 0755); } // so that the scratch folder can be removed

    void expectIntact() const {
        EXPECT_TRUE(fileBytes(path) == older) << "the old file was changed";
        EXPECT_EQ(folderEntries(folder), std::vector<std::string>{"map.bmp"}) << "a temporary file was left";
    }

    bool replaced() const { return fileBytes(path) == newer; }
};

TEST(SafeWriteFailures, FolderWithoutWritePermission) {
    OldFile file;
    // The file itself is the writer's and writable; the folder is not writable: no new file can be made.
    ASSERT_TRUE(handToWriter(file.path));
    ASSERT_TRUE(handToWriter(file.folder));
    ASSERT_EQ(::chmod(file.folder.c_str(), 0555), 0);
    EXPECT_EQ(inChild([&] { return writeIn(file.path); }), writeFailed);
    file.expectIntact();

    // The same with the folder writable writes: the failure came from the folder.
    ASSERT_EQ(::chmod(file.folder.c_str(), 0755), 0);
    EXPECT_EQ(inChild([&] { return writeIn(file.path); }), writeSucceeded);
    EXPECT_TRUE(file.replaced());
}

TEST(SafeWriteFailures, ReadOnlyFileInWritableFolder) {
    OldFile file;
    // The folder lets the writer create and rename files, but the file is read-only
    // (and, under root, not even the writer's).
    ASSERT_TRUE(handToWriter(file.folder));
    ASSERT_EQ(::chmod(file.path.c_str(), 0444), 0);
    EXPECT_EQ(inChild([&] { return writeIn(file.path); }), writeFailed);
    file.expectIntact();

    // The same with the file the writer's own and writable writes: the
    // failure came from the file's permissions.
    ASSERT_TRUE(handToWriter(file.path));
    ASSERT_EQ(::chmod(file.path.c_str(), 0644), 0);
    EXPECT_EQ(inChild([&] { return writeIn(file.path); }), writeSucceeded);
    EXPECT_TRUE(file.replaced());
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

TEST(SafeWriteFailures, ImmutableFile) {
    OldFile file;
    if (!setImmutable(file.path, true))
        GTEST_SKIP() << "cannot make a file immutable here (" << std::strerror(errno)
                     << "): the filesystem or the missing capability does not allow chattr +i";
    struct Restore {
        const std::string& path;
        ~Restore() { setImmutable(path, false); }
    } restore{file.path};
    // Even root cannot replace it: the write must fail, not work around it.
    EXPECT_FALSE(writeFileAtomically(file.path, newer));
    file.expectIntact();
}

TEST(SafeWriteFailures, DiskFullWhileWriting) {
    OldFile file;
    ASSERT_TRUE(handToWriter(file.path));
    ASSERT_TRUE(handToWriter(file.folder));
    // The process may not write files past 1 MB: the new file fails half-way.
    auto writeWithLimit = [&](rlim_t bytes) {
        return inChild([&] {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{bytes, bytes};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                return 91;
            return writeIn(file.path);
        });
    };
    EXPECT_EQ(writeWithLimit(1 << 20), writeFailed);
    file.expectIntact();
    EXPECT_EQ(writeWithLimit(fileSize - 1), writeFailed); // one byte too few
    file.expectIntact();

    EXPECT_EQ(writeWithLimit(fileSize), writeSucceeded);
    EXPECT_TRUE(file.replaced());
}

} // namespace
