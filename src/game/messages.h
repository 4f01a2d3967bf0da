// Short notes at the top of the window: what a save did, and what went wrong
// at start-up. They only show: the console lines are printed by the callers.
#pragma once

#include <string>

// A note for a few seconds, in the problem colour when `problem`.
void showMessage(const std::string& text, bool problem);
// A note on the title screen that stays until "Start".
void showStartupNote(const std::string& text);
// Start-up notes: a map file that is there but could not be loaded, and
// block pictures that could not be read.
void noteUnreadableMap(const char* path);
void noteRefusedPictures(int refused);
// Drawn last in the 2D pass, on the title screen and in play alike.
void drawMessages();
