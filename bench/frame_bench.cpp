// Frames and start-up of the real game in a real window (needs an X display,
// e.g. xvfb-run): the cost of a frame beside the cost of drawing the world
// alone, the frame after a block edit, start-up times and peak memory; with
// the dense world, its frames at several views beside the flat world's and
// beside its own with the culling off, and the cost of the visibility search;
// with generated worlds, their frames turning through a full circle at
// several views beside the flat world's; with --world=turn, whole turns
// drawn back to back as mouse look draws them, frames timed at the buffer
// swap, each landscape against the flat world in alternating rounds.
//
//   cubeshore_frame_bench [--world=flat|terrain|generated|turn] [--turn_rounds=N] [--groups_per_flush=N,M,...] [--count_fragments]
//       [--switches=ABCD,...] [Google Benchmark flags]
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#define GL_GLEXT_PROTOTYPES // occlusion queries count the fragments of a frame
#include <GL/freeglut.h>
#include <GL/glext.h>
#include <benchmark/benchmark.h>

#include "block_ids.h"
#include "culling/frustum.h"
#include "culling/visibility.h"
#include "game/frame.h"
#include "game/game.h"
#include "game/loop.h"
#include "game/screens.h"
#include "game/startup.h"
#include "landscape.h"
#include "recovery/kept_cells.h"
#include "recovery/writer.h"
#include "terrain_fixture.h"
#include "window/x_window.h"

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A working folder like a player's: img/ beside an optional map.bmp.
void enterScratchFolder(bool terrainMap) {
    std::string pattern = (std::filesystem::temp_directory_path() / "cubeshore-frames-XXXXXX").string();
    if (!mkdtemp(&pattern[0]))
        std::abort();
    std::filesystem::create_directory_symlink(std::string(CUBESHORE_SOURCE_DIR) + "/img", pattern + "/img");
    if (terrainMap) {
        World fixture{BlockRegistry(sequentialSlots())};
        terrain::generate(fixture);
        if (!fixture.saveToBMP((pattern + "/map.bmp").c_str()))
            std::abort();
    }
    if (chdir(pattern.c_str()) != 0)
        std::abort();
    static const std::string folder = pattern;
    std::atexit([] { std::filesystem::remove_all(folder); });
}

// Standing on the ground at the middle of the world.
Vector spawnPoint() {
    int y = worldSize - 1;
    while (y > 0 && !world->registry.get(world->getBlock(64, y - 1, 64)).solid)
        --y;
    while (y > 0 && world->registry.get(world->getBlock(64, y - 1, 64)).solid &&
           world->registry.get(world->getBlock(64, y, 64)).solid)
        ++y;
    return {64.5f, float(y), 64.5f};
}

void finishFrame() { glFinish(); }

// The same chunk lists that the game's frame calls, with nothing else.
void drawChunkListsOnly() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    loadWorldProjection();
    player.applyCamera();
    glEnable(GL_TEXTURE_2D);
    world->display(terrainAtlasID);
    glDisable(GL_TEXTURE_2D);
    glutSwapBuffers();
    finishFrame();
}

void look(float pitch) {
    player.position = spawnPoint();
    player.angle = Angle(pitch, 0);
}

// Frames while the recovery copy of unsaved changes is written, to set beside
// frame/<world>/level/game. The game keeps the cells as the map file holds
// them up to date edit by edit (recovery/kept_cells.h); a frame that starts
// a write hands them to the writer's thread. "starts_recovery_write" is that frame (the write itself runs on
// after the frame, untimed; "game_with_pauses" is an ordinary frame timed
// the same way); "during_recovery_write" draws while the
// writer's thread encodes and writes, a new write starting as soon as one ends.
void registerRecoveryFrames(const std::string& worldName) {
    static RecoveryWriter writer("bench.unsaved.bmp");
    static KeptCells kept;
    // A write after one edit, as the game starts one.
    const auto startWrite = [] {
        if (kept.empty()) {
            MapCells cells;
            world->copyCells(cells);
            kept.reset(cells);
        }
        const std::size_t cell = MapCells::indexOf(64, 20, 64);
        kept.set(cell, std::uint8_t(kept.cells().ids[cell] == 3 ? 0 : 3));
        return writer.start(kept.snapshot(writer.takeCells()), MapOrigin()); // as a copy of a map with no record
    };
    // A frame, then a pause in the timing until any write has ended; with
    // `startWrite`, each frame starts a write first. Without, it is the
    // figure to set "starts_recovery_write" beside.
    const auto pausedFrames = [startWrite, &worldName](const std::string& name, bool writing) {
        benchmark::RegisterBenchmark(("frame/" + worldName + "/level/" + name).c_str(), [startWrite, writing](
                                                                                            benchmark::State& state) {
            look(0.0f);
            for (auto _ : state) {
                if (writing)
                    startWrite();
                display();
                finishFrame();
                state.PauseTiming();
                writer.wait();
                state.ResumeTiming();
            }
        })->Unit(benchmark::kMillisecond);
    };
    pausedFrames("starts_recovery_write", true);
    pausedFrames("game_with_pauses", false);
    benchmark::RegisterBenchmark(("frame/" + worldName + "/level/during_recovery_write").c_str(),
                                 [startWrite](benchmark::State& state) {
                                     look(0.0f);
                                     int writes = 0, framesWriting = 0;
                                     for (auto _ : state) {
                                         if (!writer.writing())
                                             writes += startWrite();
                                         display();
                                         finishFrame();
                                         framesWriting += writer.writing();
                                     }
                                     writer.wait();
                                     state.counters["writes"] = writes;
                                     state.counters["frames_with_a_write_running"] = framesWriting;
                                 })
        ->Unit(benchmark::kMillisecond);
}

void registerFrames(const std::string& worldName) {
    const struct {
        const char* name;
        float pitch;
    } views[] = {{"level", 0.0f}, {"down", -0.8f}};
    for (const auto& view : views) {
        const float pitch = view.pitch;
        benchmark::RegisterBenchmark(("frame/" + worldName + "/" + view.name + "/game").c_str(),
                                     [pitch](benchmark::State& state) {
                                         look(pitch);
                                         for (auto _ : state) {
                                             display();
                                             finishFrame();
                                         }
                                     })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("frame/" + worldName + "/" + view.name + "/chunk_lists_only").c_str(),
                                     [pitch](benchmark::State& state) {
                                         look(pitch);
                                         for (auto _ : state)
                                             drawChunkListsOnly();
                                     })
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark(("frame/" + worldName + "/after_one_block_edit").c_str(), [](benchmark::State& state) {
        look(-0.8f);
        const Vector feet = player.position;
        const int x = int(feet.x), y = int(feet.y), z = int(feet.z) - 3;
        int id = 3;
        for (auto _ : state) {
            world->setBlock(x, y, z, id);
            id = id == 3 ? 0 : 3;
            display();
            finishFrame();
        }
    })->Unit(benchmark::kMillisecond);
    registerRecoveryFrames(worldName);
}

// --- Dense against flat, culled against whole ---------------------------
//
// With --world=terrain the dense world is the game's own (loaded from its
// map file); a flat world made from the same block registry is swapped in
// for the flat figures, so both are drawn in one run from the same places.

struct View {
    const char* name;
    Vector eye;
    Angle angle;
};

// An open cell deep below the ground near the middle: a place inside a cave.
Vector caveEye(const World& dense) {
    for (int d = 0; d < worldSize / 2; ++d)
        for (int x = 64 - d; x <= 64 + d; ++x)
            for (int z = 64 - d; z <= 64 + d; ++z)
                for (int y = 3; y < terrain::surfaceHeight(1, x, z) - 8; ++y) {
                    const Vector eye{float(x) + 0.5f, float(y) + 0.5f, float(z) + 0.5f};
                    if (!dense.blocksNear(eye, 0.3f))
                        return eye;
                }
    std::abort();
}

std::vector<View> denseViews(World& dense) {
    World* const game = world;
    world = &dense;
    const Vector spawn = spawnPoint() + Vector(0, 1.5f, 0);
    world = game;
    int topX = 0, topZ = 0;
    for (int x = 0; x < worldSize; ++x)
        for (int z = 0; z < worldSize; ++z)
            if (terrain::surfaceHeight(1, x, z) > terrain::surfaceHeight(1, topX, topZ))
                topX = x, topZ = z;
    const Vector hilltop{float(topX) + 0.5f, float(terrain::surfaceHeight(1, topX, topZ)) + 2.5f, float(topZ) + 0.5f};
    // Across the world from the hilltop: toward the middle.
    const float across = std::atan2(64.0f - hilltop.x, -(64.0f - hilltop.z));
    return {
        {"spawn", spawn, Angle(0, 0)},
        {"cave", caveEye(dense), Angle(0, 0.7f)},
        {"hilltop", hilltop, Angle(-0.15f, across)},
        {"down", spawn, Angle(-0.8f, 0)},
    };
}

void place(const View& view) {
    player.position = view.eye + Vector(0, -1.5f, 0);
    player.angle = view.angle;
}

void setCulling(bool on) { world->cullUnseenChunks = world->cullBackFaces = world->cullOccluded = on; }

void registerDenseAgainstFlat(World& flat) {
    World* const dense = world;
    for (const View& view : denseViews(*dense)) {
        // In the flat world, standing on its ground at the same spot, looking the same way.
        View onFlatGround = view;
        onFlatGround.eye.y = 2.5f;
        const struct {
            const char* name;
            World* drawn;
            View from;
            bool culled;
            bool hidingBehindFaces; // with `culled`: also leaving out what the faces drawn hide
        } runs[] = {{"dense", dense, view, true, true},
                    {"dense_without_hiding", dense, view, true, false},
                    {"dense_unculled", dense, view, false, false},
                    {"flat", &flat, onFlatGround, true, true}};
        for (const auto& run : runs)
            benchmark::RegisterBenchmark((std::string("view/") + view.name + "/" + run.name).c_str(),
                                         [run, dense](benchmark::State& state) {
                                             world = run.drawn;
                                             place(run.from);
                                             setCulling(false);
                                             display(); // also builds the lists of a world drawn for the first time
                                             finishFrame();
                                             const int inView = world->drawn.faces;
                                             setCulling(run.culled);
                                             world->cullOccluded = run.hidingBehindFaces;
                                             for (auto _ : state) {
                                                 display();
                                                 finishFrame();
                                             }
                                             state.counters["faces_drawn"] = world->drawn.faces;
                                             state.counters["faces_in_view"] = inView;
                                             state.counters["chunks_drawn"] = double(world->drawn.chunks.size());
                                             setCulling(true);
                                             world = dense;
                                         })
                ->Unit(benchmark::kMillisecond);

        // The search alone, from the frame's own view volume.
        benchmark::RegisterBenchmark((std::string("search/") + view.name).c_str(), [view](benchmark::State& state) {
            place(view);
            loadWorldProjection();
            player.applyCamera();
            const Frustum volume = currentFrustum();
            ChunkLinks links;
            for (int cx = 0; cx < chunksPerAxis; ++cx)
                for (int cy = 0; cy < chunksPerAxis; ++cy)
                    for (int cz = 0; cz < chunksPerAxis; ++cz)
                        links[chunkNumber(cx, cy, cz)] = world->chunkAt(cx, cy, cz).links;
            std::vector<ChunkCoords> order;
            for (auto _ : state) {
                searchVisibleChunks(view.eye, volume, links, order);
                sortNearestFirst(view.eye, order);
                benchmark::DoNotOptimize(order.data());
            }
            state.counters["chunks"] = double(order.size());
        })->Unit(benchmark::kMicrosecond);
    }
}

// --- Generated worlds against the flat one -------------------------------
//
// With --world=generated the map tool's landscapes of several seeds are made
// in memory from the game's registry and drawn beside the flat world from the
// same places, each view turning through a full circle: one frame at each of
// `headings` headings in turn. The figures to compare are the medians of
// the frames' CPU and wall times over the turn.

const std::uint64_t generatedSeeds[] = {20261214, 7, 31337};
constexpr int headings = 36;

World* generatedWorld(std::uint64_t seed, const BlockRegistry& registry) {
    auto* made = new World(registry); // kept to the end, as the game's own world is
    const landscape::Cells cells = landscape::generate(seed);
    for (int x = 0; x < worldSize; ++x)
        for (int y = 0; y < worldSize; ++y)
            for (int z = 0; z < worldSize; ++z)
                made->setBlock(x, y, z, cells.at(x, y, z));
    return made;
}

// What the faces of a world are, by the block they belong to and the way they look.
enum FaceKind { Ground, Hillside, Tree, Liquid, kindCount };
const char* const kindNames[kindCount] = {"ground", "hillsides", "trees", "water"};
using KindsOfGroups = std::vector<std::array<std::array<int, kindCount>, groupCount>>; // by chunkNumber

KindsOfGroups kindsOfGroups(const World& w) {
    KindsOfGroups kinds(chunkCount);
    std::vector<Quad> quads;
    for (int cx = 0; cx < chunksPerAxis; ++cx)
        for (int cy = 0; cy < chunksPerAxis; ++cy)
            for (int cz = 0; cz < chunksPerAxis; ++cz) {
                const Chunk& chunk = w.chunkAt(cx, cy, cz);
                auto& counts = kinds[std::size_t(chunkNumber(cx, cy, cz))];
                counts = {};
                quads.clear();
                chunk.buildQuads(w, quads);
                for (const Quad& q : quads) {
                    const std::array<int, 3> cell = cellOf(q);
                    const Block& block = w.registry.get(w.getBlock(cell[0], cell[1], cell[2]));
                    const FaceKind kind = !block.opaque                                     ? Liquid
                                          : block.name == "Leaf" || block.name == "Oak Log" ? Tree
                                          : q.facing == PosY                                ? Ground
                                                                                            : Hillside;
                    ++counts[std::size_t(chunk.groupOfQuad(q))][kind];
                }
            }
    return kinds;
}

// The highest column of bare ground (no tree on it counts).
Vector hilltopEye(const World& w) {
    int best = -1;
    Vector eye;
    for (int x = 0; x < worldSize; ++x)
        for (int z = 0; z < worldSize; ++z) {
            int y = worldSize - 1;
            while (y > 0 && !w.registry.get(w.getBlock(x, y, z)).opaque)
                --y;
            const std::string& name = w.registry.get(w.getBlock(x, y, z)).name;
            if (name != "Leaf" && name != "Oak Log" && y > best) {
                best = y;
                eye = {float(x) + 0.5f, float(y) + 2.5f, float(z) + 0.5f};
            }
        }
    return eye;
}

// Half a block under the surface of the water nearest the spawn point,
// where it is at least two deep; nothing when the world has no such water.
bool swimmingEye(const World& w, Vector& eye) {
    const int water = blockId("Water"), top = landscape::seaLevel;
    for (int d = 0; d < worldSize; ++d)
        for (int x = std::max(0, 64 - d); x <= std::min(worldSize - 1, 64 + d); ++x)
            for (int z = std::max(0, 64 - d); z <= std::min(worldSize - 1, 64 + d); ++z)
                if (w.getBlock(x, top, z) == water && w.getBlock(x, top - 1, z) == water) {
                    eye = {float(x) + 0.5f, float(top) + 0.5f, float(z) + 0.5f};
                    return true;
                }
    return false;
}

// CPU time so far of the game's thread alone, or of the whole process (with
// llvmpipe's rasterising threads), in milliseconds.
double cpuMilliseconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double median(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(values.size() / 2), values.end());
    return values[values.size() / 2];
}

// The fragments one frame makes, in screens of the window's size: all that
// the rasteriser makes (llvmpipe tests depth per fragment), and those that
// pass the depth test and are textured and written.
struct Fragments {
    double made = 0, passed = 0;
};

Fragments countFragments() {
    GLuint query = 0;
    glGenQueries(1, &query);
    auto count = [query](GLenum depthFunc) {
        glDepthFunc(depthFunc);
        glBeginQuery(GL_SAMPLES_PASSED, query);
        display();
        glEndQuery(GL_SAMPLES_PASSED);
        GLuint samples = 0;
        glGetQueryObjectuiv(query, GL_QUERY_RESULT, &samples);
        return double(samples) / (windowWidth * windowHeight);
    };
    Fragments f;
    f.made = count(GL_ALWAYS);
    f.passed = count(GL_LESS); // the game's own depth test
    glDeleteQueries(1, &query);
    return f;
}

// The world's part of the last frame alone, without the culling's work or
// the screens: the groups given, in their order. With `shown`, whether any
// fragment of each group passed the depth test.
void replayGroups(const std::vector<World::Drawn::Group>& groups, std::vector<bool>* shown) {
    static std::vector<GLuint> queries;
    if (shown && queries.size() < groups.size()) {
        const std::size_t had = queries.size();
        queries.resize(groups.size());
        glGenQueries(GLsizei(groups.size() - had), queries.data() + had);
    }
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    loadWorldProjection();
    player.applyCamera();
    glEnable(GL_TEXTURE_2D);
    for (std::size_t i = 0; i < groups.size(); ++i) {
        if (shown)
            glBeginQuery(GL_SAMPLES_PASSED, queries[i]);
        world->chunkAt(groups[i].chunk).displayGroup(groups[i].group);
        if (shown)
            glEndQuery(GL_SAMPLES_PASSED);
    }
    glDisable(GL_TEXTURE_2D);
    glutSwapBuffers();
    finishFrame();
    if (shown) {
        shown->assign(groups.size(), false);
        for (std::size_t i = 0; i < groups.size(); ++i) {
            GLuint samples = 0;
            glGetQueryObjectuiv(queries[i], GL_QUERY_RESULT, &samples);
            (*shown)[i] = samples > 0;
        }
    }
}

// One frame at each heading in turn, starting from the view's own.
void registerTurn(const std::string& name, World* drawn, const View& from, const KindsOfGroups* kinds) {
    benchmark::RegisterBenchmark(name.c_str(),
                                 [drawn, from, kinds](benchmark::State& state) {
                                     World* const game = world;
                                     world = drawn;
                                     auto face = [&](int k) {
                                         View v = from;
                                         v.angle.yaw += 6.2831853f * float(k) / headings;
                                         place(v);
                                     };
                                     // Untimed: the faces in view (culling off) and those drawn, by kind, over one turn.
                                     double inView = 0, drawnFaces = 0, byKind[kindCount] = {};
                                     Fragments fragments;
                                     // Each heading's drawn groups, and of them those showing a pixel.
                                     std::vector<World::Drawn::Group> drawnGroups[headings], showingGroups[headings];
                                     for (int k = 0; k < headings; ++k) {
                                         face(k);
                                         setCulling(false);
                                         display(); // also builds the lists of a world drawn for the first time
                                         finishFrame();
                                         inView += world->drawn.faces;
                                         setCulling(true);
                                         display();
                                         finishFrame();
                                         drawnFaces += world->drawn.faces;
                                         drawnGroups[k] = world->drawn.groups;
                                         std::vector<bool> shown;
                                         replayGroups(drawnGroups[k], &shown);
                                         for (std::size_t i = 0; i < shown.size(); ++i)
                                             if (shown[i])
                                                 showingGroups[k].push_back(drawnGroups[k][i]);
                                         const Fragments f = countFragments();
                                         fragments.made += f.made;
                                         fragments.passed += f.passed;
                                         if (kinds)
                                             for (const World::Drawn::Group& g : world->drawn.groups)
                                                 for (int kind = 0; kind < kindCount; ++kind)
                                                     byKind[kind] += (*kinds)[std::size_t(
                                                         chunkNumber(g.chunk.x, g.chunk.y, g.chunk.z))]
                                                                             [std::size_t(g.group)][kind];
                                     }
                                     std::vector<double> thread, process, wall;
                                     int k = 0;
                                     for (auto _ : state) {
                                         face(k++ % headings);
                                         const double threadStart = cpuMilliseconds(CLOCK_THREAD_CPUTIME_ID);
                                         const double processStart = cpuMilliseconds(CLOCK_PROCESS_CPUTIME_ID);
                                         const Clock::time_point wallStart = Clock::now();
                                         display();
                                         finishFrame();
                                         wall.push_back(millisecondsSince(wallStart));
                                         process.push_back(cpuMilliseconds(CLOCK_PROCESS_CPUTIME_ID) - processStart);
                                         thread.push_back(cpuMilliseconds(CLOCK_THREAD_CPUTIME_ID) - threadStart);
                                     }
                                     // The least the culling could leave: the world's part of the frame
                                     // with every group drawn, and with only the groups that show.
                                     std::vector<double> replayingDrawn, replayingShowing;
                                     for (int turn = 0; turn < 4; ++turn)
                                         for (int heading = 0; heading < headings; ++heading) {
                                             face(heading);
                                             for (const bool onlyShowing : {false, true}) {
                                                 const double start = cpuMilliseconds(CLOCK_PROCESS_CPUTIME_ID);
                                                 replayGroups(onlyShowing ? showingGroups[heading]
                                                                          : drawnGroups[heading],
                                                              nullptr);
                                                 (onlyShowing ? replayingShowing : replayingDrawn)
                                                     .push_back(cpuMilliseconds(CLOCK_PROCESS_CPUTIME_ID) - start);
                                             }
                                         }
                                     double groupsDrawn = 0, groupsShowing = 0;
                                     for (int heading = 0; heading < headings; ++heading) {
                                         groupsDrawn += double(drawnGroups[heading].size());
                                         groupsShowing += double(showingGroups[heading].size());
                                     }
                                     state.counters["groups_drawn"] = groupsDrawn / headings;
                                     state.counters["groups_showing"] = groupsShowing / headings;
                                     state.counters["replaying_drawn_groups_process_cpu_ms"] = median(replayingDrawn);
                                     state.counters["replaying_groups_showing_process_cpu_ms"] =
                                         median(replayingShowing);
                                     state.counters["median_process_cpu_ms"] = median(process);
                                     state.counters["median_thread_cpu_ms"] = median(thread);
                                     state.counters["median_wall_ms"] = median(wall);
                                     state.counters["faces_in_view"] = inView / headings;
                                     state.counters["faces_drawn"] = drawnFaces / headings;
                                     state.counters["screens_of_fragments_made"] = fragments.made / headings;
                                     state.counters["screens_of_fragments_passing_depth"] = fragments.passed / headings;
                                     if (kinds)
                                         for (int kind = 0; kind < kindCount; ++kind)
                                             state.counters[std::string("drawn_") + kindNames[kind]] = byKind[kind] /
                                                                                                       headings;
                                     world = game;
                                 })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(headings * 4);
}

void registerGeneratedAgainstFlat(World& flat) {
    for (const std::uint64_t seed : generatedSeeds) {
        World* const generated = generatedWorld(seed, world->registry);
        generated->display(terrainAtlasID); // its lists, before the kinds of their faces are counted
        const auto* kinds = new KindsOfGroups(kindsOfGroups(*generated));
        const Vector spawn{float(landscape::spawnX) + 0.5f, float(landscape::spawnGround) + 2.5f,
                           float(landscape::spawnZ) + 0.5f};
        const Vector hilltop = hilltopEye(*generated);
        std::vector<View> views = {
            {"spawn", spawn, Angle(0, 0)},
            {"down", spawn, Angle(-0.8f, 0)},
            {"hilltop", hilltop, Angle(-0.15f, std::atan2(64.0f - hilltop.x, -(64.0f - hilltop.z)))},
        };
        Vector swimming;
        if (swimmingEye(*generated, swimming))
            views.push_back({"swimming", swimming, Angle(-0.1f, 0)});
        for (const View& view : views) {
            View onFlatGround = view;
            onFlatGround.eye.y = 2.5f;
            const std::string name = std::string("turn/") + view.name + "/";
            registerTurn(name + "seed_" + std::to_string(seed), generated, view, kinds);
            registerTurn(name + "flat_from_seed_" + std::to_string(seed), &flat, onFlatGround, nullptr);
        }
    }
}

// --- Whole turns, timed at the buffer swap --------------------------------
//
// With --world=turn: standing at the spawn point of the README's world
// (seed 20261214) and of two other seeds, and on the flat world's ground at
// the same spot, the view turns once round through `swapTurnFrames` frames
// drawn back to back by the game's own display(), as mouse look draws them:
// nothing waits between frames but the swap itself, so the rasteriser's work
// overlaps the next frame's wherever the driver lets it. Each round turns in
// every world in turn, the flat world first; the summary at the end gives
// each world's median over the rounds and, round by round, its ratio to the
// flat world's figures of the same round.

const std::uint64_t swapTurnSeeds[] = {20261214, 99, 4242};
constexpr int swapTurnFrames = 360;

struct TurnFigures {
    double cpuPerFrame = 0;                   // ms of process CPU (the game's thread and llvmpipe's)
    double threadCpuPerFrame = 0;             // ms of the game's thread alone
    double fps = 0;                           // frames over the turn's wall time
    double meanInterval = 0, p95Interval = 0; // ms between one swap's return and the next
    double faces = 0, groups = 0, lists = 0;  // drawn, and lists called, on average over the turn
    double recorded = 0;                      // rectangles recorded in the coarse picture, on average
    double hiddenAlong = 0;                   // faces of hidden layers called with the layers kept, on average
    Fragments fragments;                      // with --count_fragments: at 36 of the headings, in screens
};
std::map<std::string, std::vector<TurnFigures>> swapTurnRounds; // by world, round by round

double percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    const std::size_t at = std::min(values.size() - 1, std::size_t(fraction * double(values.size())));
    return values[at];
}

// --groups_per_flush=N,M,...: each round turns with World::groupsPerFlush
// at each of them in turn instead of the game's own (-1).
std::vector<int> groupsPerFlushGiven;
// --count_fragments: after each turn, untimed, the fragments of 36 of its frames.
bool countTurnFragments = false;
// --switches=ABCD,...: each round turns with World::callLayersTogether = A,
// World::skipBehind = B, World::callLayersPastHidden = C and
// World::scissorShownAreas = D (0 or 1; a switch not given keeps the game's
// own), then with the next four, ..., instead of the game's own: the ways
// compared in the same rounds.
std::vector<std::string> switchesGiven;

TurnFigures turnOnce(const View& from, int groupsPerFlushTried, const std::string& switchesTried) {
    const int groupsPerFlush = world->groupsPerFlush;
    bool* const switchable[] = {&world->callLayersTogether, &world->skipBehind, &world->callLayersPastHidden,
                                &world->scissorShownAreas};
    constexpr int switchCount = 4;
    bool switchedBefore[switchCount];
    for (int i = 0; i < switchCount; ++i)
        switchedBefore[i] = *switchable[i];
    if (groupsPerFlushTried >= 0)
        world->groupsPerFlush = groupsPerFlushTried;
    for (std::size_t i = 0; i < switchesTried.size() && i < switchCount; ++i)
        *switchable[i] = switchesTried[i] != '0';
    auto face = [&](int k) {
        View v = from;
        v.angle.yaw += 6.2831853f * float(k) / swapTurnFrames;
        place(v);
    };
    face(0);
    display(); // the swap the first interval counts from
    Clock::time_point last = Clock::now();
    const Clock::time_point start = last;
    const double processStart = cpuMilliseconds(CLOCK_PROCESS_CPUTIME_ID);
    const double threadStart = cpuMilliseconds(CLOCK_THREAD_CPUTIME_ID);
    std::vector<double> intervals;
    double faces = 0, groups = 0, lists = 0, recorded = 0, hiddenAlong = 0;
    for (int k = 1; k <= swapTurnFrames; ++k) {
        face(k);
        display();
        faces += world->drawn.faces;
        groups += double(world->drawn.groups.size());
        lists += world->drawn.lists;
        recorded += world->drawn.recorded;
        hiddenAlong += world->drawn.hiddenAlong;
        const Clock::time_point now = Clock::now();
        intervals.push_back(std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
    }
    TurnFigures f;
    f.cpuPerFrame = (cpuMilliseconds(CLOCK_PROCESS_CPUTIME_ID) - processStart) / swapTurnFrames;
    f.threadCpuPerFrame = (cpuMilliseconds(CLOCK_THREAD_CPUTIME_ID) - threadStart) / swapTurnFrames;
    const double wall = std::chrono::duration<double, std::milli>(last - start).count();
    f.fps = swapTurnFrames / (wall / 1000);
    f.meanInterval = wall / swapTurnFrames;
    f.p95Interval = percentile(intervals, 0.95);
    f.faces = faces / swapTurnFrames;
    f.groups = groups / swapTurnFrames;
    f.lists = lists / swapTurnFrames;
    f.recorded = recorded / swapTurnFrames;
    f.hiddenAlong = hiddenAlong / swapTurnFrames;
    for (int k = 0; countTurnFragments && k < swapTurnFrames; k += swapTurnFrames / 36) {
        face(k);
        const Fragments counted = countFragments();
        f.fragments.made += counted.made / 36;
        f.fragments.passed += counted.passed / 36;
    }
    world->groupsPerFlush = groupsPerFlush;
    for (int i = 0; i < switchCount; ++i)
        *switchable[i] = switchedBefore[i];
    return f;
}

void registerTurnsAtTheSwap(World& flat, int rounds) {
    std::vector<std::pair<std::string, World*>> worlds = {{"flat", &flat}};
    for (const std::uint64_t seed : swapTurnSeeds) {
        World* const generated = generatedWorld(seed, world->registry);
        generated->display(terrainAtlasID); // its lists, before any timing
        worlds.push_back({"seed_" + std::to_string(seed), generated});
    }
    const View spawn{"spawn",
                     {float(landscape::spawnX) + 0.5f, float(landscape::spawnGround) + 2.5f,
                      float(landscape::spawnZ) + 0.5f},
                     Angle(0, 0)};
    View onFlatGround = spawn;
    onFlatGround.eye.y = 2.5f;
    const std::vector<int> flushes = groupsPerFlushGiven.empty() ? std::vector<int>{-1} : groupsPerFlushGiven;
    const std::vector<std::string> switches = switchesGiven.empty() ? std::vector<std::string>{""} : switchesGiven;
    for (int round = 0; round < rounds; ++round)
        for (const int flush : flushes)
            for (const std::string& switched : switches)
                for (const auto& named : worlds) {
                    const std::string name = named.first + (flush >= 0 ? "/flush_" + std::to_string(flush) : "") +
                                             (switched.empty() ? "" : "/switches_" + switched);
                    World* const drawn = named.second;
                    const View from = drawn == &flat ? onFlatGround : spawn;
                    benchmark::RegisterBenchmark(("swap_turn/" + name + "/round_" + std::to_string(round)).c_str(),
                                                 [name, drawn, from, flush, switched](benchmark::State& state) {
                                                     World* const game = world;
                                                     world = drawn;
                                                     TurnFigures f;
                                                     for (auto _ : state)
                                                         f = turnOnce(from, flush, switched);
                                                     swapTurnRounds[name].push_back(f);
                                                     state.counters["cpu_per_frame_ms"] = f.cpuPerFrame;
                                                     state.counters["thread_cpu_per_frame_ms"] = f.threadCpuPerFrame;
                                                     state.counters["fps"] = f.fps;
                                                     state.counters["mean_interval_ms"] = f.meanInterval;
                                                     state.counters["p95_interval_ms"] = f.p95Interval;
                                                     state.counters["faces_drawn"] = f.faces;
                                                     state.counters["groups_drawn"] = f.groups;
                                                     state.counters["lists_called"] = f.lists;
                                                     state.counters["rectangles_recorded"] = f.recorded;
                                                     state.counters["hidden_faces_called_along"] = f.hiddenAlong;
                                                     state.counters["screens_of_fragments_made"] = f.fragments.made;
                                                     state.counters["screens_of_fragments_passing_depth"] =
                                                         f.fragments.passed;
                                                     world = game;
                                                 })
                        ->Unit(benchmark::kMillisecond)
                        ->Iterations(1);
                }
}

void printTurnSummary() {
    const auto figure = [](const TurnFigures& f, int which) {
        const double figures[] = {f.cpuPerFrame, f.fps, f.meanInterval, f.p95Interval, f.threadCpuPerFrame};
        return figures[which];
    };
    const char* const names[] = {"cpu_per_frame_ms", "fps", "mean_interval_ms", "p95_interval_ms",
                                 "thread_cpu_per_frame_ms"};
    for (const auto& entry : swapTurnRounds)
        for (int which = 0; which < 5; ++which) {
            // The flat world's rounds drawn the same way.
            const std::size_t slash = entry.first.find('/');
            const auto flatRounds =
                swapTurnRounds.find("flat" + (slash == std::string::npos ? std::string() : entry.first.substr(slash)));
            const std::vector<TurnFigures> flat = flatRounds == swapTurnRounds.end() ? std::vector<TurnFigures>()
                                                                                     : flatRounds->second;
            std::vector<double> values, ratios;
            for (std::size_t r = 0; r < entry.second.size(); ++r) {
                values.push_back(figure(entry.second[r], which));
                if (r < flat.size()) // a landscape's cost against the flat world's: fps the other way up
                    ratios.push_back(which == 1 ? figure(flat[r], which) / figure(entry.second[r], which)
                                                : figure(entry.second[r], which) / figure(flat[r], which));
            }
            std::printf("swap_turn/%s %s: median %.3f", entry.first.c_str(), names[which], median(values));
            if (ratios.empty()) { // the flat world's rounds were filtered out
                std::printf("\n");
                continue;
            }
            std::printf(", ratio to flat (median) %.3f, rounds:", median(ratios));
            for (const double r : ratios)
                std::printf(" %.2f", r);
            std::printf("\n");
        }
}

} // namespace

int main(int argc, char** argv) {
    std::string worldName = "flat";
    int turnRounds = 5; // --turn_rounds=N, with --world=turn
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--world=", 8) == 0)
            worldName = argv[i] + 8;
        if (std::strncmp(argv[i], "--turn_rounds=", 14) == 0)
            turnRounds = std::max(1, std::atoi(argv[i] + 14));
        countTurnFragments = countTurnFragments || std::strcmp(argv[i], "--count_fragments") == 0;
        if (std::strncmp(argv[i], "--switches=", 11) == 0)
            for (const char* n = argv[i] + 11; *n != 0; n += std::strcspn(n, ",") + (n[std::strcspn(n, ",")] != 0))
                switchesGiven.push_back(std::string(n, std::strcspn(n, ",")));
        if (std::strncmp(argv[i], "--groups_per_flush=", 19) == 0)
            for (const char* n = argv[i] + 19; *n != 0; n += std::strcspn(n, ",") + (n[std::strcspn(n, ",")] != 0))
                groupsPerFlushGiven.push_back(std::max(0, std::atoi(n)));
    }
    enterScratchFolder(worldName == "terrain");

    const Clock::time_point start = Clock::now();
    startUp(argc, argv);
    display(); // the first title frame
    finishFrame();
    const double toTitle = millisecondsSince(start);

    // A player looks at the title for a moment: the idle calls meanwhile build
    // the world's lists, so "Start" only draws.
    const Clock::time_point titleShown = Clock::now();
    while (world->hasDirtyChunks())
        idle();
    const double listsBuilt = millisecondsSince(titleShown);

    const Clock::time_point pressed = Clock::now();
    startGame();
    display();
    finishFrame();
    const double toWorld = millisecondsSince(pressed);

    std::printf("startup/%s: process start to first title frame: %.1f ms\n", worldName.c_str(), toTitle);
    std::printf("startup/%s: all 512 chunk lists built while the title shows: %.1f ms\n", worldName.c_str(),
                listsBuilt);
    std::printf("startup/%s: Start to first world frame: %.1f ms\n", worldName.c_str(), toWorld);
    std::fflush(stdout);

    registerFrames(worldName);
    // Made from the game's registry, so its faces show the same pictures.
    World* const flat = new World(world->registry); // kept to the end, as the game's own world is
    flat->generateFlatWorld();
    if (worldName == "terrain")
        registerDenseAgainstFlat(*flat);
    if (worldName == "generated")
        registerGeneratedAgainstFlat(*flat);
    if (worldName == "turn")
        registerTurnsAtTheSwap(*flat, turnRounds);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (worldName == "turn")
        printTurnSummary();

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("memory/%s: peak resident set %.1f MB\n", worldName.c_str(), double(usage.ru_maxrss) / 1024);
    return 0;
}
