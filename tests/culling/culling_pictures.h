// Pictures of the world drawn as the game's 3D pass draws them, with the
// culling switched on or off, and how two such pictures may differ: shared
// by the culling tests of the dense fixture and of a generated world.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "block/atlas.h"
#include "culling/frustum.h"
#include "game/frame.h"
#include "game/game.h"
#include "window/x_window.h"
#include "world/world.h"

namespace culling {

struct Picture {
    std::vector<std::uint8_t> rgb;
    std::vector<float> depth; // distance from the eye plane, in world units
    int faces = 0;
    std::vector<ChunkCoords> chunks;
    int scissored = 0;                       // groups drawn within a scissor box narrower than the picture
    int groups = 0, lists = 0;               // drawn, and the display lists called for them
    int hiddenAlong = 0;                     // faces of hidden layers called with the layers kept beside them
    float modelView[16] = {}, clip[16] = {}; // the camera, column-major
};

constexpr float nearPlane = 0.1f, farPlane = 1000;
constexpr float straightUp = 1.5607964f, straightDown = -1.5607964f;

inline bool differs(const Picture& a, const Picture& b, std::size_t pixel) {
    const std::size_t i = 3 * pixel;
    return a.rgb[i] != b.rgb[i] || a.rgb[i + 1] != b.rgb[i + 1] || a.rgb[i + 2] != b.rgb[i + 2];
}

inline int differingPixels(const Picture& a, const Picture& b) {
    int differ = 0;
    for (std::size_t p = 0; p < a.depth.size(); ++p)
        differ += differs(a, b, p);
    return differ;
}

inline bool drawnChunk(const Picture& p, ChunkCoords c) {
    return std::find(p.chunks.begin(), p.chunks.end(), c) != p.chunks.end();
}

// The world point that pixel p of the picture shows.
inline Vector shownPoint(const Picture& picture, std::size_t p) {
    const float d = picture.depth[p], t = std::tan(30.0f * 3.14159265f / 180);
    const float ndcX = (float(p % windowWidth) + 0.5f) / windowWidth * 2 - 1;
    const float ndcY = (float(p / windowWidth) + 0.5f) / windowHeight * 2 - 1;
    const float eyeSpace[3] = {ndcX * d * t * windowWidth / windowHeight, ndcY * d * t, -d};
    const float* m = picture.modelView;
    float w[3];
    for (int c = 0; c < 3; ++c) {
        w[c] = 0;
        for (int r = 0; r < 3; ++r)
            w[c] += m[c * 4 + r] * (eyeSpace[r] - m[12 + r]);
    }
    return {w[0], w[1], w[2]};
}

// Where a world point lands in the window, in pixels; false behind the eye.
inline bool windowPoint(const Picture& picture, const Vector& v, float& x, float& y) {
    const float in[3] = {v.x, v.y, v.z};
    float c[4];
    for (int r = 0; r < 4; ++r)
        c[r] = picture.clip[r] * in[0] + picture.clip[4 + r] * in[1] + picture.clip[8 + r] * in[2] +
               picture.clip[12 + r];
    if (c[3] <= 0)
        return false;
    x = (c[0] / c[3] + 1) / 2 * windowWidth;
    y = (c[1] / c[3] + 1) / 2 * windowHeight;
    return true;
}

// How far (in pixels) the centre of pixel p lies from the nearest edge of a
// block cell, on the screen, near the point the picture shows there.
inline float pixelsFromBlockEdge(const Picture& picture, std::size_t p) {
    const Vector at = shownPoint(picture, p);
    const float cx = float(p % windowWidth) + 0.5f, cy = float(p / windowWidth) + 0.5f;
    float nearest = std::numeric_limits<float>::infinity();
    for (int along = 0; along < 3; ++along) {
        // The cell edge running along axis `along` nearest to the point.
        float q[3] = {std::round(at.x), std::round(at.y), std::round(at.z)};
        const float free = along == 0 ? at.x : along == 1 ? at.y : at.z;
        float x[2], y[2];
        bool seen = true;
        for (int end = 0; end < 2; ++end) {
            q[along] = free + (end == 0 ? -0.01f : 0.01f);
            seen = seen && windowPoint(picture, Vector(q[0], q[1], q[2]), x[end], y[end]);
        }
        const float dx = x[1] - x[0], dy = y[1] - y[0], length = std::hypot(dx, dy);
        if (seen && length > 0)
            nearest = std::min(nearest, std::fabs(dx * (cy - y[0]) - dy * (cx - x[0])) / length);
    }
    return nearest;
}

// Where the frame without culling decides between two faces at one depth,
// at a face's edge meeting the surface it ends on, either face is a correct
// picture. Checks that every pixel where `culled` differs from `whole` is
// such a tie: both pictures show a point within one pixel of a block's edge
// there. Returns how many pixels differ.
inline int expectOnlyTiesAtBlockEdges(const Picture& culled, const Picture& whole) {
    constexpr float onePixel = 1.0f, rounding = 0.05f; // the depth buffer's rounding, in pixels
    int changed = 0, reported = 0;
    for (std::size_t p = 0; p < whole.depth.size(); ++p)
        if (differs(culled, whole, p)) {
            ++changed;
            const float a = pixelsFromBlockEdge(whole, p), b = pixelsFromBlockEdge(culled, p);
            if ((a > onePixel + rounding || b > onePixel + rounding) && reported++ < 5)
                ADD_FAILURE() << "pixel (" << p % windowWidth << ", " << p / windowWidth << ") changed " << a << " and "
                              << b << " pixels from a block's edge";
        }
    EXPECT_EQ(reported, 0) << "changed pixels that are no ties at blocks' edges";
    return changed;
}

class Culling : public testing::Test {
protected:
    static void SetUpTestSuite() {
        initTextureAtlas(atlas);
        slot = 0;
        const std::string root = CUBESHORE_SOURCE_DIR;
        registry = new BlockRegistry(
            [root](const std::string& path) { return addFileToAtlas((root + "/" + path).c_str(), slot, atlas); });
    }
    static void TearDownTestSuite() {
        delete registry;
        registry = nullptr;
        glDeleteTextures(1, &atlas);
    }

    void SetUp() override {
        glViewport(0, 0, windowWidth, windowHeight);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDisable(GL_BLEND);
        glDrawBuffer(GL_BACK);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
    }
    void TearDown() override { EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)); }

    // One frame's 3D pass as the game draws it, from an eye at `eye`.
    static Picture draw(World& world, Vector eye, Angle view, bool unseenChunks, bool backFaces, bool occluded) {
        Player player;
        player.position = Vector(eye.x, eye.y - 1.5f, eye.z);
        player.angle = view;
        world.cullUnseenChunks = unseenChunks;
        world.cullBackFaces = backFaces;
        world.cullOccluded = occluded;
        glClearColor(0.53f, 0.81f, 0.92f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        const GLboolean scissorWasOn = glIsEnabled(GL_SCISSOR_TEST);
        GLint scissorBox[4], scissorBoxAfter[4];
        glGetIntegerv(GL_SCISSOR_BOX, scissorBox);
        loadWorldProjection();
        player.applyCamera();
        Picture picture;
        glGetFloatv(GL_MODELVIEW_MATRIX, picture.modelView);
        currentClipMatrix(picture.clip);
        glEnable(GL_TEXTURE_2D);
        world.display(atlas);
        EXPECT_EQ(glIsEnabled(GL_SCISSOR_TEST), scissorWasOn) << "the world left the scissor test changed";
        glGetIntegerv(GL_SCISSOR_BOX, scissorBoxAfter);
        EXPECT_TRUE(std::equal(scissorBox, scissorBox + 4, scissorBoxAfter)) << "the world left another scissor box";
        glDisable(GL_TEXTURE_2D);
        picture.rgb.resize(std::size_t(windowWidth) * windowHeight * 3);
        glFinish();
        glReadPixels(0, 0, windowWidth, windowHeight, GL_RGB, GL_UNSIGNED_BYTE, picture.rgb.data());
        picture.depth.resize(std::size_t(windowWidth) * windowHeight);
        glReadPixels(0, 0, windowWidth, windowHeight, GL_DEPTH_COMPONENT, GL_FLOAT, picture.depth.data());
        for (float& d : picture.depth)
            d = nearPlane * farPlane / (farPlane - d * (farPlane - nearPlane));
        picture.faces = world.drawn.faces;
        picture.chunks = world.drawn.chunks;
        picture.scissored = world.drawn.scissored;
        picture.groups = int(world.drawn.groups.size());
        picture.lists = world.drawn.lists;
        picture.hiddenAlong = world.drawn.hiddenAlong;
        return picture;
    }

    // What the culling finds to leave out: nothing with the eye in or
    // against an opaque block; among see-through blocks alone, all but the
    // faces turned away; in the open, some of each kind.
    enum class Culls { Nothing, AllButTurnedAway, All };
    struct View {
        const char* where;
        Vector eye;
        float pitch, yaw;
        Culls culls;
    };

    // Draws the view with each part of the culling alone, all of it and none
    // of it, and compares the pictures. Leaving out the chunks that no line
    // of sight reaches changes nothing; leaving out what lies behind faces
    // drawn before, and the faces turned away, changes only ties at blocks'
    // edges (at most `tiesBehind` pixels where the faces left out lie behind
    // others: none where no two see-through blocks meet).
    static void expectSamePicture(World& world, const View& v, int tiesBehind) {
        SCOPED_TRACE(v.where);
        const Angle angle(v.pitch, v.yaw);
        const Picture whole = draw(world, v.eye, angle, false, false, false);
        const Picture reached = draw(world, v.eye, angle, true, false, false);
        const Picture unhidden = draw(world, v.eye, angle, false, false, true);
        const Picture facing = draw(world, v.eye, angle, false, true, false);
        const Picture culled = draw(world, v.eye, angle, true, true, true);
        EXPECT_EQ(differingPixels(reached, whole), 0);
        // Handing the rasteriser the groups in batches changes only when the pixels are filled.
        const int groupsPerFlush = world.groupsPerFlush;
        world.groupsPerFlush = 0;
        EXPECT_EQ(differingPixels(draw(world, v.eye, angle, true, true, true), culled), 0);
        world.groupsPerFlush = 1;
        EXPECT_EQ(differingPixels(draw(world, v.eye, angle, true, true, true), culled), 0);
        world.groupsPerFlush = groupsPerFlush;
        expectSameWithoutScissorBoxes(world, v.eye, angle, culled);
        expectSameWithEachGroupsListAndEveryRectangle(world, v.eye, angle, culled);
        EXPECT_LE(expectOnlyTiesAtBlockEdges(unhidden, whole), tiesBehind);
        EXPECT_LE(expectOnlyTiesAtBlockEdges(culled, facing), tiesBehind);
        // Leaving out the faces turned away changes only pixels on the
        // outlines of blocks where such a face, seen edge-on, lay in front
        // of the face that shows there now by a hair.
        for (std::size_t p = 0; p < whole.depth.size(); ++p)
            if (differs(facing, whole, p)) {
                EXPECT_LT(whole.depth[p], facing.depth[p]) << "pixel " << p;
                EXPECT_LT(facing.depth[p] - whole.depth[p], 0.05f) << "pixel " << p;
            }
        EXPECT_LT(expectOnlyTiesAtBlockEdges(facing, whole), windowWidth * windowHeight / 2000);
        EXPECT_LT(expectOnlyTiesAtBlockEdges(culled, whole), windowWidth * windowHeight / 2000);

        EXPECT_GT(whole.faces, 0);
        if (v.culls == Culls::Nothing) {
            EXPECT_EQ(culled.faces, whole.faces);
            return;
        }
        EXPECT_LE(reached.faces, whole.faces);
        EXPECT_LE(unhidden.faces, whole.faces);
        EXPECT_LT(culled.faces, whole.faces);
        EXPECT_LE(culled.faces, std::min({reached.faces, unhidden.faces, facing.faces}));
        if (v.culls == Culls::All)
            EXPECT_LT(facing.faces, whole.faces);
        else
            EXPECT_EQ(facing.faces, whole.faces);
    }

    // A group drawn within a scissor box around where it may show loses only
    // fragments that the depth test would turn away: the picture is the
    // very same, pixel for pixel, as with each group drawn whole. Returns
    // how many groups the culled picture drew within a narrower box.
    static int expectSameWithoutScissorBoxes(World& world, Vector eye, Angle angle, const Picture& culled) {
        world.scissorShownAreas = false;
        const Picture unscissored = draw(world, eye, angle, true, true, true);
        world.scissorShownAreas = true;
        EXPECT_EQ(unscissored.scissored, 0);
        EXPECT_EQ(unscissored.faces, culled.faces);
        EXPECT_EQ(differingPixels(unscissored, culled), 0) << "a scissor box cut off pixels that show";
        return culled.scissored;
    }

    // A part's layers looking one way called by the one list of all of
    // them (also past layers hidden between them), and the rectangles
    // wholly behind what the coarse picture holds left out of it, change no
    // pixel: each group's own list, and every rectangle of the groups drawn
    // recorded, draw the very same picture. Returns how many fewer lists
    // than groups the culled picture called.
    static int expectSameWithEachGroupsListAndEveryRectangle(World& world, Vector eye, Angle angle,
                                                             const Picture& culled) {
        world.callLayersTogether = world.skipBehind = false;
        const Picture oneByOne = draw(world, eye, angle, true, true, true);
        world.callLayersTogether = world.skipBehind = true;
        EXPECT_EQ(oneByOne.lists, oneByOne.groups);
        EXPECT_EQ(oneByOne.hiddenAlong, 0);
        EXPECT_LE(culled.lists, culled.groups);
        EXPECT_EQ(differingPixels(oneByOne, culled), 0)
            << "a part's list of all its layers, or the rectangles left out of the coarse picture, changed the picture";
        return culled.groups - culled.lists;
    }

    // Views of every kind at places drawn at random (the same ones every
    // run, from `seed`): on the ground, high above it, above the world,
    // outside its sides, in caves and under water (where the world has any
    // open to the eye). Each is drawn with all the culling and with none:
    // the pictures differ only in ties at blocks' edges, and the culling
    // leaves out something over the views of each kind. Returns how many
    // views were drawn.
    static int expectSameAtRandomViews(World& world, unsigned seed, int perKind) {
        std::mt19937 random(seed);
        const auto uniform = [&](float from, float to) {
            return std::uniform_real_distribution<float>(from, to)(random);
        };
        const auto look = [&](int x, int y, int z) { return world.registry.get(world.getBlock(x, y, z)); };
        // The highest cell of a column holding a block that is drawn, or -1.
        const auto top = [&](int x, int z) {
            int y = worldSize - 1;
            while (y >= 0 && !look(x, y, z).visible)
                --y;
            return y;
        };
        const auto column = [&] { return std::uniform_int_distribution<int>(0, worldSize - 1)(random); };
        // An eye in an open cell of the column (x, z) below `from`, its near
        // plane among cells that block no sight; false when there is none.
        const auto openBelow = [&](int x, int z, int from, bool underWater, Vector& eye) {
            for (int y = from; y > 0; --y) {
                const Vector at{float(x) + 0.5f, float(y) + 0.5f, float(z) + 0.5f};
                const World::Nearby near = world.blocksAround(at, 0.3f);
                if (!near.opaque && near.seeThrough == underWater && (!underWater || look(x, y, z).visible)) {
                    eye = at;
                    return true;
                }
            }
            return false;
        };
        enum Kind { OnTheGround, High, AboveTheWorld, Outside, InACave, UnderWater, kindCount };
        const char* const kindNames[kindCount] = {"on the ground",     "high",      "above the world",
                                                  "outside the world", "in a cave", "under water"};
        int views = 0;
        for (int kind = 0; kind < kindCount; ++kind) {
            long facesWhole = 0, facesCulled = 0, scissored = 0, listsSaved = 0, hiddenAlong = 0;
            for (int n = 0, tries = 0; n < perKind && tries < 2000; ++tries) {
                const int x = column(), z = column(), surface = top(x, z);
                Vector eye;
                switch (kind) {
                case OnTheGround:
                    if (surface < 0 || surface > worldSize - 4 || !look(x, surface, z).opaque)
                        continue;
                    eye = {float(x) + uniform(0.2f, 0.8f), float(surface) + 2.6f, float(z) + uniform(0.2f, 0.8f)};
                    break;
                case High:
                    eye = {float(x) + 0.5f, std::min(float(worldSize) - 0.5f, float(surface) + uniform(10, 60)),
                           float(z) + 0.5f};
                    break;
                case AboveTheWorld:
                    eye = {uniform(-20, 148), uniform(130, 300), uniform(-20, 148)};
                    break;
                case Outside: {
                    const float off = uniform(1, 60) * (random() % 2 ? 1 : -1);
                    const float out = off < 0 ? off : float(worldSize) + off, along = uniform(-20, 148);
                    eye = random() % 2 ? Vector(out, uniform(-10, 140), along) : Vector(along, uniform(-10, 140), out);
                    break;
                }
                case InACave: {
                    // Below the first opaque cell from the top, and at least four cells under it.
                    int y = surface;
                    while (y >= 0 && !look(x, y, z).opaque)
                        --y;
                    if (y < 6 || !openBelow(x, z, y - 4, false, eye))
                        continue;
                    break;
                }
                default: // under water: in a drawn see-through cell with such cells around
                    if (surface < 1 || look(x, surface, z).opaque || !openBelow(x, z, surface, true, eye))
                        continue;
                    eye.y += uniform(-0.3f, 0.3f);
                    break;
                }
                if (world.blocksAround(eye, nearReach).opaque && kind != InACave)
                    continue; // against a block: nothing is culled there, a case of its own
                const Angle angle(uniform(straightDown, straightUp), uniform(-3.14159f, 3.14159f));
                std::ostringstream where;
                where << kindNames[kind] << " at (" << eye.x << ", " << eye.y << ", " << eye.z << "), pitch "
                      << angle.pitch << ", yaw " << angle.yaw;
                SCOPED_TRACE(where.str());
                const Picture whole = draw(world, eye, angle, false, false, false);
                const Picture culled = draw(world, eye, angle, true, true, true);
                expectOnlyTiesAtBlockEdges(culled, whole);
                scissored += expectSameWithoutScissorBoxes(world, eye, angle, culled);
                listsSaved += expectSameWithEachGroupsListAndEveryRectangle(world, eye, angle, culled);
                hiddenAlong += culled.hiddenAlong;
                EXPECT_LE(culled.faces, whole.faces);
                facesWhole += whole.faces, facesCulled += culled.faces;
                ++n, ++views;
            }
            if (facesWhole > 0) {
                EXPECT_LT(facesCulled, facesWhole) << kindNames[kind] << ": the culling left nothing out";
            }
            if (kind != UnderWater && facesWhole > 0) {
                EXPECT_GT(scissored, 0) << kindNames[kind] << ": no group was drawn within a narrower scissor box";
                EXPECT_GT(listsSaved, 0) << kindNames[kind] << ": no part's layers were called by one list";
                EXPECT_GT(hiddenAlong, 0) << kindNames[kind] << ": no part's list was called past a hidden layer";
            }
        }
        world.cullUnseenChunks = world.cullBackFaces = world.cullOccluded = true;
        return views;
    }

    inline static BlockRegistry* registry = nullptr;
    inline static unsigned atlas = 0;
    inline static int slot = 0;
};

} // namespace culling
