// Short notes over the screens, clear of their buttons: what a save did, and what went wrong
// at start-up. They only show: the console lines are printed by the callers.
#pragma once

#include <string>
#include <vector>

#include "ui/note_layout.h"

// A note for a few seconds, in the problem colour when `problem`.
void showMessage(const std::string& text, bool problem);
// A note on the title screen that stays until "Start".
void showStartupNote(const std::string& text);
// Start-up notes: a map file that is there but could not be loaded, and
// block pictures that could not be read.
void noteUnreadableMap(const char* path);
void noteRefusedPictures(int refused);
// Forgets every note: for tests that start many games in one process.
void clearMessages();
// Drawn last in the 2D pass, on the title screen and in play alike.
void drawMessages();

// The parts of each screen where notes go, clear of its buttons and labels,
// in the 800 x 600 picture, from the top: the first note goes highest.
enum class NoteScreen { title, play, inventory };
NoteScreen currentNoteScreen();
std::vector<NoteArea> noteAreas(NoteScreen screen);
