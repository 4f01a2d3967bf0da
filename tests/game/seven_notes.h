// Seven notes on the title at once, as the game words them, two with a
// 200-character folder name in them.
#pragma once

#include <string>
#include <vector>

inline std::vector<std::string> sevenTitleNotes() {
    // As the game words them: its files are named relative to its folder.
    const std::string folder = "/home/player/" + std::string(187, 'f'); // 200 characters
    return {
        "3 block pictures could not be read: their faces show the fallback",
        "map.bmp could not be read: a new world was generated",
        "map.unsaved-20270101-120000.bmp could not be read: kept as map.unsaved-20270101-120000.unloadable-1.bmp",
        "Unsaved changes of 3 Jan 2027 08:30 are in map.unsaved.bmp\n\"Recover\" plays them\n\"Start\" plays "
        "map.bmp and keeps them as map.unsaved-20270103-083000.bmp\nmap.bmp has changed since these unsaved "
        "changes were made",
        "3 more copies of unsaved changes are in this folder: map.unsaved.bmp and map.unsaved-*.bmp",
        "The map it replaced is kept as " + folder + "/map-20270103-083000.bmp",
        "Unsaved changes could not be written to " + folder + "/map.unsaved.bmp",
    };
}
