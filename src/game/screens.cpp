// The title screen, the pause menu and the crosshair overlay, and their buttons.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "game/game.h"
#include "game/messages.h"
#include "game/pointer_capture.h"
#include "game/recovery.h"
#include "game/screens.h"
#include "files/safe_write.h"

namespace {

const Color clear(0, 0, 0, 0), white(1, 1, 1, 1), clearWhite(1, 1, 1, 0);
const Color magenta(1, 0, 1, 1), yellow(1, 1, 0, 1), hint(0.75f, 0.75f, 0.75f, 1);

const char* const controlsLine = "WASD walk   Space jump   Q fly   Mouse look, break, place   E blocks   Esc menu";

// Beside "Start", shown only while an earlier game's unsaved changes are on offer.
Panel& recoverButton() { return titleUI.panels.back(); }

} // namespace

bool titleShown() { return titleUI.visible; }

void showRecoverButton(bool shown) { recoverButton().visible = recoverButton().clickable = shown; }

void showScreen(UI& screen, bool shown) {
    screen.visible = shown;
    screen.clickable = shown;
}

void startGame() {
    declineRecovery();
    player.liftClear(*world); // a saved world may hold blocks where the player stands
    showScreen(titleUI, false);
    freePointer(false);
}

void returnToTitle() {
    showScreen(titleUI, true);
    showScreen(menuUI, false);
    freePointer(true);
}

void saveWorld() {
    recoveryBeforeSave();
    const KeepOldMap keeping = world->keepMapFileOnSave;
    std::vector<std::uint8_t> written;
    const bool saved = world->saveToBMP(mapFileName, &written);
    const std::string why = saved ? "" : whyNotWritten(errno);
    const std::string& kept = world->mapFileKeptAs;
    if (!kept.empty())
        std::printf(keeping == KeepOldMap::asReplaced ? "The map that the saved world was not made from is kept as %s\n"
                                                      : "The map that could not be loaded is kept as %s\n",
                    kept.c_str());
    const char* outcome = saved ? "World saved successfully!" : "Failed to save the world.";
    std::puts(outcome);
    if (!saved)
        std::printf("%s could not be written: %s\n", mapFileName, why.c_str());
    std::fflush(stdout);
    showMessage(saved ? outcome : "Failed to save: " + why, !saved); // one line fits the window
    if (saved && !kept.empty())                                      // as the console said
        showMessage("The map it replaced is kept as " + kept, false);
    recoveryAfterSave(saved, originOfBytes(written.data(), written.size()));
}

void endGame() { std::exit(0); }

void UIInit() {
    //                   visible clickable  x    y   w    h    fill                    border
    // Labels sit on the font's baseline rule, which leaves the "+" glyph 4
    // pixels low: raised by that, it is centred on the aim point (400, 300).
    gameUI.panels.push_back(
        Panel(true, false, 0, 4, 800, 600, clear, clearWhite, Text(true, "+", Color(0, 0, 0, 0.75f))));

    menuUI.panels.push_back(Panel(true, true, 100, 100, 600, 400, Color(0, 0, 0, 0.5f), white, Text::none()));
    menuUI.panels.push_back(Panel(true, true, 300, 300, 200, 100, Color(1, 0, 0, 0.25f), clearWhite,
                                  Text(true, "Return to Title", yellow), returnToTitle));
    menuUI.panels.push_back(Panel(true, true, 300, 150, 200, 100, Color(1, 0, 0, 0.25f), clearWhite,
                                  Text(true, "Save this World", yellow), saveWorld));
    menuUI.panels.push_back(
        Panel(true, true, 300, 108, 200, 34, clear, clearWhite, Text(true, "Esc: back to the game", hint)));

    titleUI.panels.push_back(Panel(true, true, 0, 0, 800, 600, Color(0, 0, 0, 1), clearWhite, Text::none()));
    titleUI.panels.push_back(
        Panel(true, true, 300, 450, 200, 100, clear, clearWhite, Text(true, "Cubeshore", magenta)));
    titleUI.panels.push_back(
        Panel(true, true, 300, 300, 200, 100, white, white, Text(true, "Start", magenta), startGame));
    titleUI.panels.push_back(Panel(true, true, 300, 100, 200, 100, white, white, Text(true, "End", magenta), endGame));
    titleUI.panels.push_back(Panel(true, true, 0, 34, 800, 40, clear, clearWhite, Text(true, controlsLine, hint)));
    titleUI.panels.push_back(
        Panel(false, false, 525, 300, 200, 100, white, white, Text(true, "Recover", magenta), recoverWorld));
}
