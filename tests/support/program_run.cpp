/*
 * Runs a program in a chosen folder, waits for it to end, and returns its exit status with what it
 * printed. Both output streams go through files in a temporary folder, read back after the wait.
 */
#include "support/program_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <sstream>

#include "support/temp_dir.h"

extern char** environ;

std::vector<std::string> ProgramRun::errorLines() const {
    std::vector<std::string> lines;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

ProgramRun runProgram(const std::string& binary, const std::vector<std::string>& args, const std::string& folder) {
    // Output goes to files beside the test's, so a long output cannot block the program.
    const TempDir capture;
    const std::string outPath = capture.file("out"), errPath = capture.file("err");
    std::vector<std::string> argv{binary};
    argv.insert(argv.end(), args.begin(), args.end());
    // These point into the strings of argv, so argv must not change or go away before the spawn.
    std::vector<char*> pointers;
    for (std::string& a : argv)
        pointers.push_back(&a[0]);
    pointers.push_back(nullptr);

    // posix_spawn has no "change folder" action in this libc: the shell does it.
    std::string script = "cd \"$0\" && exec \"$@\"";
    // After -c and the script, the folder becomes $0 and the program with its arguments becomes
    // $@, so spaces in them need no quoting. The exec keeps the process id, so the status waited
    // for is the program's own.
    std::vector<char*> shell{const_cast<char*>("/bin/sh"), const_cast<char*>("-c"), &script[0],
                             const_cast<char*>(folder.c_str())};
    shell.insert(shell.end(), pointers.begin(), pointers.end());

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ProgramRun run;
    pid_t pid = -1;
    if (posix_spawn(&pid, "/bin/sh", &actions, nullptr, shell.data(), environ) == 0) {
        int raw = 0;
        // A signal can interrupt the wait before the child has ended, so only that error retries.
        while (::waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
        }
        // Death by a signal reads as 128 plus its number, as in a shell: SIGKILL, 9, gives 137.
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : WIFSIGNALED(raw) ? 128 + WTERMSIG(raw) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    run.out = readFile(outPath);
    run.err = readFile(errPath);
    return run;
}
