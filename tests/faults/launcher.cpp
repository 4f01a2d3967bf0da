// Starts the game the way a fault test asks, then becomes the game (exec: the
// same process, the same id). The end-to-end harness runs this program in
// place of the game; the test chooses through the environment:
//
//   CUBESHORE_FAULTS_USER=<id>          run as that user, with the group of the
//                                       same number and no other groups (needs root)
//   CUBESHORE_FAULTS_GROUPS=<id>,<id>   with CUBESHORE_FAULTS_USER: these other groups
//   CUBESHORE_FAULTS_FILE_LIMIT=<bytes> no file may grow past that size; SIGXFSZ
//                                       is ignored, so such a write fails with EFBIG
//   CUBESHORE_FAULTS_PID_FILE=<path>    write the process id there first
//   CUBESHORE_FAULTS_GAME=<path>        run this copy of the game instead (one
//                                       that the other user may execute)
//   CUBESHORE_FAULTS_OWN_PIDS=1         run it in a PID namespace of its own, through
//                                       `unshare --pid --fork --kill-child` (the
//                                       process id is then unshare's; killing it
//                                       kills the game)
//
// The variables are removed before the game starts. With none set, it only
// runs the game.
#include <grp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "fault launcher: %s: %s\n", what, std::strerror(errno));
    std::_Exit(126);
}

// The variable's value, removed from the environment; empty when not set.
std::string take(const char* name) {
    const char* value = std::getenv(name);
    std::string result = value ? value : "";
    ::unsetenv(name);
    return result;
}

} // namespace

int main() {
    const std::string user = take("CUBESHORE_FAULTS_USER");
    const std::string groupList = take("CUBESHORE_FAULTS_GROUPS");
    const std::string fileLimit = take("CUBESHORE_FAULTS_FILE_LIMIT");
    const std::string pidFile = take("CUBESHORE_FAULTS_PID_FILE");
    const bool ownPids = !take("CUBESHORE_FAULTS_OWN_PIDS").empty();
    std::string game = take("CUBESHORE_FAULTS_GAME");
    if (game.empty())
        game = CUBESHORE_GAME_BINARY;

    if (!pidFile.empty()) {
        FILE* out = std::fopen(pidFile.c_str(), "w");
        if (!out || std::fprintf(out, "%ld\n", long(::getpid())) < 0 || std::fclose(out) != 0)
            fail("cannot write the pid file");
    }
    if (!fileLimit.empty()) {
        const auto bytes = static_cast<rlim_t>(std::strtoull(fileLimit.c_str(), nullptr, 10));
        const rlimit limit{bytes, bytes};
        if (::signal(SIGXFSZ, SIG_IGN) == SIG_ERR || ::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            fail("cannot limit the file size");
    }
    if (!user.empty()) {
        const auto id = static_cast<uid_t>(std::strtoul(user.c_str(), nullptr, 10));
        std::vector<gid_t> groups;
        for (const char* at = groupList.c_str(); *at;) {
            char* end = nullptr;
            groups.push_back(gid_t(std::strtoul(at, &end, 10)));
            at = *end == ',' ? end + 1 : end;
        }
        if (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(gid_t(id)) != 0 || ::setuid(id) != 0)
            fail("cannot become the other user");
        // Changing the user clears the parent-death signal that the harness set.
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0)
            fail("cannot keep the parent-death signal");
    }

    if (ownPids) {
        std::string unshare = "unshare", pid = "--pid", fork = "--fork", kill = "--kill-child", end = "--";
        char* const argv[] = {&unshare[0], &pid[0], &fork[0], &kill[0], &end[0], &game[0], nullptr};
        ::execvp(argv[0], argv);
        fail("cannot run unshare");
    }
    char* const argv[] = {&game[0], nullptr};
    ::execv(argv[0], argv);
    fail(("cannot run " + game).c_str());
}
