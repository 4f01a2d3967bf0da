/*
 * Walks the panel trees of the four screens depth first into one flat list with absolute
 * rectangles, whose order is the numbering that panelNumber searches by label, first match first.
 */
#include "play_panels.h"

#include "game/game.h"

namespace {

void addPanel(const UI& screen, const Panel& panel, int originX, int originY, bool clickable,
              std::vector<PanelPlace>& places) {
    const int x = originX + panel.x, y = originY + panel.y;
    // Narrowed before it is passed down, so a child is clickable only if all the panels above it
    // are visible and clickable too.
    clickable = clickable && panel.visible && panel.clickable;
    places.push_back({&screen, &panel, panel.text.content, x, y, x + panel.width, y + panel.height, clickable});
    for (const Panel& child : panel.children)
        addPanel(screen, child, x, y, clickable, places);
}

} // namespace

std::vector<PanelPlace> panelsOfScreens() {
    std::vector<PanelPlace> places;
    for (const UI* screen : {&titleUI, &menuUI, &inventoryUI, &gameUI})
        for (const Panel& panel : screen->panels)
            addPanel(*screen, panel, 0, 0, true, places);
    return places;
}

int panelNumber(const std::string& label) {
    const std::vector<PanelPlace> places = panelsOfScreens();
    for (std::size_t i = 0; i < places.size(); ++i)
        if (places[i].label == label)
            return int(i);
    return -1;
}
