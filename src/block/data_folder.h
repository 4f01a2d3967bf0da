// Where the game and cubeshore-map find the pictures, wherever they are started from.
#pragma once

#include <string>

// The folder holding the game's "img/", as a prefix for the pictures' paths:
// "" when the working folder has one (the paths stay "img/..."), else the
// running executable's folder, else the installed data folder beside it
// (bin/../share/cubeshore), else the data folder of the installation the
// game was built for. "" again when none has pictures: the textures are
// then reported missing one by one as usual. The map file stays in the
// working folder whatever this finds.
std::string findDataFolder();
