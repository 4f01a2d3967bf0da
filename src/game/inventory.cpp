// The inventory screen: a paged list of block types to choose the placed block from.
#include <algorithm>
#include <string>

#include "game/game.h"
#include "game/inventory.h"

namespace {

constexpr int blocksPerPage = 8;

const Color white(1, 1, 1, 1);

// The highest block ID; air (0) is never listed.
int highestId() { return int(world->registry.blocks.size()) - 1; }
// IDs start at 1, hence the - 1: with highest ID 8 this gives page 0, with 9 it gives page 1.
int lastPage() { return (highestId() - 1) / blocksPerPage; }

// The GLUT buttons the mouse wheel reports: one press per notch.
constexpr int wheelUp = 3, wheelDown = 4;

// The type's side face, as it shows on a wall, at the left end of its button.
Panel typePicture(const Block& type) {
    Panel picture(true, false, 4, 4, 32, 32, Color(0, 0, 0, 0), Color(0, 0, 0, 0), Text::none());
    picture.picture = {terrainAtlasID, type.skin.side.uMin, type.skin.side.vMin, type.skin.side.uMax,
                       type.skin.side.vMax};
    return picture;
}

} // namespace

bool turnInventoryPage(int step, int maxPage) {
    // The new page is checked before it is stored, so a refused step leaves both inventoryPage and
    // the panels as they were.
    const int page = inventoryPage + step;
    if (page < 0 || page > maxPage)
        return false;
    inventoryPage = page;
    buildInventoryUI();
    return true;
}

bool inventoryWheel(int button) {
    if (button != wheelUp && button != wheelDown)
        return false;
    if (inventoryUI.visible)
        turnInventoryPage(button == wheelUp ? -1 : 1, lastPage());
    // True even with the inventory closed, so mouseClick stops here and a notch never goes on to
    // the screens or the world.
    return true;
}

void buildInventoryUI() {
    inventoryUI.panels.clear();
    Panel backdrop(true, true, 50, 50, 350, 500, Color(0, 0, 0, 0.7f), white, Text::none());

    const int maxPage = lastPage();
    // The + 1 skips air: page 0 starts at ID 1, page 2 at 17 and ends before 25, or sooner when
    // the types run out.
    const int first = blocksPerPage * inventoryPage + 1;
    const int end = std::min(first + blocksPerPage, highestId() + 1);
    // Buttons are 40 high and 45 apart, so eight of them run from 390 down to 75, clear of the
    // page buttons, whose top is at 40.
    int y = 390;
    for (int id = first; id < end; ++id) {
        const Block& type = world->registry.get(id);
        // A type that is not visible still uses up one of the page's eight IDs, so the page lists
        // fewer; y moves only for listed types, which leaves no gap.
        if (!type.visible)
            continue;
        Panel button(true, true, 10, y, 330, 40, Color(0.2f, 0.2f, 0.2f, 0.8f), white, Text(true, type.name, white),
                     [id] {
                         // Set before the rebuild, which reads selectedBlock for the name at the
                         // top. The rebuild clears the panels, this button among them, so it must
                         // stay the last step.
                         player.selectedBlock = id;
                         buildInventoryUI();
                     });
        button.children.push_back(typePicture(type));
        backdrop.children.push_back(std::move(button));
        y -= 45;
    }

    const Color pageButton(0.3f, 0.3f, 0.3f, 0.8f);
    backdrop.children.push_back(Panel(true, true, 10, 440, 330, 50, Color(0, 0, 0, 0.5f), white,
                                      Text(true, world->registry.get(player.selectedBlock).name, Color(1, 1, 0, 1))));
    backdrop.children.push_back(Panel(true, inventoryPage > 0, 10, 10, 60, 30, pageButton, white,
                                      Text(true, "<", white), [maxPage] { turnInventoryPage(-1, maxPage); }));
    backdrop.children.push_back(Panel(true, inventoryPage < maxPage, 280, 10, 60, 30, pageButton, white,
                                      Text(true, ">", white), [maxPage] { turnInventoryPage(1, maxPage); }));
    // Pages count from 0 inside and from 1 on the screen: page 0 with maxPage 2 shows "1 / 3".
    const std::string counter = std::to_string(inventoryPage + 1) + " / " + std::to_string(maxPage + 1);
    backdrop.children.push_back(
        Panel(true, false, 120, 10, 100, 30, Color(0, 0, 0, 0), Color(0, 0, 0, 0), Text(true, counter, white)));

    inventoryUI.panels.push_back(std::move(backdrop));
}
