// The 128 x 128 x 128 world: block storage in chunks, drawing, and the map file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "block/block.h"
#include "culling/occlusion.h"
#include "world/chunk.h"
#include "world/grid.h"
#include "world/map_file.h"

struct World {
    int sizeX = worldSize, sizeY = worldSize, sizeZ = worldSize;
    std::unique_ptr<Chunk> chunks[chunksPerAxis][chunksPerAxis][chunksPerAxis];
    BlockRegistry registry;
    // The map file's colour table, 4 bytes an entry: blue, green, red, reserved.
    std::uint8_t palette[256][4] = {};
    bool hasPalette = false;
    // Whether drawing leaves out chunks that no line of sight reaches. The
    // picture is the same either way; tests and benchmarks turn it off to compare.
    bool cullUnseenChunks = true;
    // Whether drawing leaves out the faces of a chunk turned away from the eye.
    // The picture is the same but for single pixels on the outlines of blocks
    // where the rasteriser let such a face, seen edge-on from behind, cover
    // the pixel in front of the face that lies there.
    bool cullBackFaces = true;
    // Whether drawing leaves out groups of faces that lie behind the faces
    // already drawn, wherever they would show. The picture is the same.
    bool cullOccluded = true;
    // Whether a group that lies partly behind the faces already drawn is
    // drawn within a scissor box around the squares of the coarse picture
    // where it may show, so that the rasteriser makes no fragments where it
    // cannot. The picture is the same.
    bool scissorShownAreas = true;
    // Every this many groups drawn, the drawing hands the rasteriser what it
    // has (glFlush) before it sends the next group, so that the rasteriser's
    // threads fill pixels while this thread goes on choosing and sending the
    // next groups; 0 never does. After the frame's last group it does not:
    // the buffer swap hands over what is left.
    // The picture is the same: flushing changes only when the work is done.
    int groupsPerFlush = 64;
    // Whether the layers of a part that look one way are drawn by one list
    // call, the part's list of all of them, when the culling keeps every
    // one of them that holds faces: fewer calls for the same faces. The
    // picture is the same.
    bool callLayersTogether = true;
    // Whether that list is called also where some of those layers are
    // hidden behind the faces already drawn, so long as it stands for more
    // than one layer kept: one call instead of one a layer kept, the faces
    // of the hidden layers failing the depth test wherever they fall. The
    // picture is the same.
    bool callLayersPastHidden = true;
    // Whether a group's rectangles of faces that lie wholly behind what the
    // coarse picture records are left out of it: they would add nothing.
    // The picture is the same.
    bool skipBehind = true;
    // What the last display() called: the chunks and the groups of faces in
    // drawing order, and how many faces.
    struct Drawn {
        std::vector<ChunkCoords> chunks;
        struct Group {
            ChunkCoords chunk;
            int group;
        };
        std::vector<Group> groups;
        int faces = 0;
        int scissored = 0;   // groups drawn within a scissor box narrower than the picture
        int lists = 0;       // display lists called for them
        int recorded = 0;    // rectangles of their faces recorded in the coarse picture
        int hiddenAlong = 0; // faces of hidden layers in a part's list called for the layers kept with them
    } drawn;

    // Builds the registry and its atlas (needs a current GL context) and an all-air world.
    World(int& slot, unsigned int& atlas);
    // An all-air world over a registry made elsewhere (no GL needed).
    explicit World(BlockRegistry registry);
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // 0 (air) outside the world.
    int getBlock(int x, int y, int z) const;
    // Stores any ID, known to the registry or not, and marks dirty the cell's
    // chunk and each chunk across a face of the cell. Ignored outside the world.
    void setBlock(int x, int y, int z, int id);

    // One layer of Soil (ID 1) at y = 0 under air; writes every cell.
    void generateFlatWorld();

    // Rebuilds every dirty chunk's lists, then draws what may be seen through
    // the current GL matrices. With a perspective camera whose eye is in the
    // open: the chunks that a line of sight can reach, nearest first, and of
    // each only the groups of faces turned toward the eye and not hidden
    // behind faces drawn before them (each as its switch above says).
    // With the eye among see-through blocks only (swimming), the same but
    // for the faces turned away, which are drawn too. Otherwise (the eye in
    // or against an opaque block) every chunk with faces in the view volume,
    // whole.
    void display(unsigned atlas);
    // What the cells within `reach` of p (on each axis) hold: a block that
    // blocks sight, and a block that is drawn but does not (water, lava).
    struct Nearby {
        bool opaque = false, seeThrough = false;
    };
    Nearby blocksAround(const Vector& p, float reach) const;
    // Whether a cell within `within` of p holds a block that is drawn or blocks sight.
    bool blocksNear(const Vector& p, float within) const {
        const Nearby near = blocksAround(p, within);
        return near.opaque || near.seeThrough;
    }
    bool hasDirtyChunks() const;
    // Rebuilds up to `limit` dirty chunks' lists ahead of time; returns how many.
    int rebuildDirtyChunks(unsigned atlas, int limit);

    // The map file "map.bmp": an 8-bit 2048 x 1024 BMP, one pixel per cell
    // (map_file.h says what else loads). Loading changes nothing unless the
    // whole file could be read. A file that exists but is refused sets
    // *refusal to why, and is kept by the next save.
    bool loadFromBMP(const char* path, std::string* refusal = nullptr);
    // The same from a file's bytes already in memory; bytes past the picture are ignored.
    bool loadFromBytes(const std::uint8_t* file, std::size_t size);
    // Writes the new file beside the old one (beside a symbolic link's
    // target) and moves it into place only once complete; on failure the
    // old file is left as it was. After a save, *written (when given) holds
    // the bytes now in the file. Prints nothing.
    bool saveToBMP(const char* path, std::vector<std::uint8_t>* written = nullptr);
    void createDefaultPalette();
    // Every cell and the colour table (the default one when the world has
    // none yet), as the map file holds them: what a save would write.
    void copyCells(MapCells& cells) const;
    // Every cell and the colour table from a map that was read.
    void takeCells(const MapCells& cells);
    // The map file could not be loaded (set by loadFromBMP), or the world is
    // not the one it holds (set by the game): the next save first gives it a
    // name of its own ("map.unloadable.bmp", "map.replaced.bmp") instead of
    // replacing it. That name, after a save that kept one, for the caller
    // to tell.
    KeepOldMap keepMapFileOnSave = KeepOldMap::no;
    std::string mapFileKeptAs;

    Chunk& chunkAt(int cx, int cy, int cz) { return *chunks[cx][cy][cz]; }
    Chunk& chunkAt(const ChunkCoords& c) { return *chunks[c.x][c.y][c.z]; }
    const Chunk& chunkAt(int cx, int cy, int cz) const { return *chunks[cx][cy][cz]; }

private:
    std::vector<ChunkCoords> seen; // the last search's chunks, kept for its storage
    OcclusionPicture occlusion;    // kept for its storage
};

// The cell shown by pixel (px, py) of the map file: the picture is 16 x 8
// tiles of 128 x 128, tile (px / 128, py / 128) being layer y.
void pixelToWorld(int px, int py, int& x, int& y, int& z);
