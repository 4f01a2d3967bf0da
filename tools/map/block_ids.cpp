/*
 * Turns a block name into its ID by scanning the catalogue in order, so the first match wins.
 */
#include "block_ids.h"

#include <cstdio>
#include <cstdlib>

#include "block/catalogue.h"

int blockId(const std::string& name) {
    for (const CatalogueEntry& entry : blockCatalogue())
        if (entry.name == name)
            return entry.id;
    std::fprintf(stderr, "cubeshore-map: no block type named \"%s\" in the catalogue\n", name.c_str());
    std::abort();
}
