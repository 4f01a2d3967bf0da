// The sanitizer build's leak check at the end of a program, with the GL
// driver's kind of thread-local storage placed where the sanitizer once took
// the allocator's header before it for glibc's: a real program, the real
// check at its exit.
#include <gtest/gtest.h>

#include <string>

#include "support/program_run.h"
#include "support/temp_dir.h"

TEST(LeakCheckAtExit, ThreadLocalStorageSixteenBytesIntoAPageIsReadWithoutCrashingTheCheck) {
    const struct {
        const char* held;
        bool leaks;
    } cases[] = {
        {"keep", false}, // only the thread-local storage points to the block: no leak
        {"drop", true},  // nothing points to it: reported
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.held);
        const TempDir dir;
        const ProgramRun run = runProgram(CUBESHORE_TLS_EXIT, {c.held}, dir.path());
        ASSERT_NE(run.status, 3) << run.err; // the block was placed
        EXPECT_EQ(run.err.find("Tracer caught"), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("LeakSanitizer has encountered a fatal error"), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("1000 byte(s) leaked in 1 allocation(s)") != std::string::npos, c.leaks) << run.err;
        EXPECT_EQ(run.status != 0, c.leaks) << run.err;
    }
}
