// Start-up: the window, the world and its contents, the screens, the callbacks.
#include <cstdio>
#include <string>

#include <GL/freeglut.h>

#include "block/catalogue.h"
#include "block/data_folder.h"
#include "game/clicks.h"
#include "game/frame.h"
#include "game/game.h"
#include "game/icon.h"
#include "game/inventory.h"
#include "game/key_actions.h"
#include "game/loop.h"
#include "game/messages.h"
#include "game/mouse_look.h"
#include "game/pointer_capture.h"
#include "game/recovery.h"
#include "game/screens.h"
#include "game/startup.h"
#include "window/driver_pin.h"
#include "window/vsync.h"
#include "window/window_icon.h"
#include "window/x_window.h"

void startUp(int& argc, char** argv) {
    UIInit(); // no GL: runs before GLUT exists
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGBA | GLUT_DEPTH);
    glutInitWindowSize(windowWidth, windowHeight);
    glutCreateWindow("Cubeshore");
    describeWindowToManager(); // first: before anything waits on the X server
    followServerTimes();
    keepGLDriverLoaded();
    requestVerticalSync(); // where it is refused, idle's pacing caps the frames
    mouse.updateMouseState();

    // The registry uploads the block textures, so the world needs the window's GL context.
    world = new World(BlockRegistry(nowSlotNumber, terrainAtlasID, findDataFolder()));
    // Every picture that made it into the atlas took a slot of its own.
    noteRefusedPictures(int(textureLoadOrder().size()) - nowSlotNumber);
    giveWindowItsIcon(iconFromTheAtlas());
    std::string refusal;
    if (world->loadFromBMP(mapFileName, &refusal)) {
        std::puts("Load successful!!");
    } else {
        if (!refusal.empty()) // a map file is there but unreadable: say why; the first save keeps it
            std::printf("[ERROR] Bad map file: %s: %s\n", mapFileName, refusal.c_str());
        std::puts("Load failed... Generating new world.");
        noteUnreadableMap(mapFileName);
        world->generateFlatWorld();
    }
    std::fflush(stdout);
    offerRecovery();
    keepChangesWhenTheGameEnds();
    buildInventoryUI();

    glEnable(GL_DEPTH_TEST);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);

    // No callback may run before the world, its contents and the inventory exist.
    glutDisplayFunc(display);
    glutIdleFunc(idle);
    glutReshapeFunc(reshape);
    glutPositionFunc(windowMoved);
    // A held key gives one press and one release: the server sends repeats
    // as presses alone, which the key handlers drop; where it cannot, GLUT
    // drops the release-and-press pairs it sees.
    keepRepeatsFromReleasingKeys();
    glutIgnoreKeyRepeat(1);
    glutKeyboardFunc(keyboardFunc);
    glutSpecialFunc(specialFunc);
    glutKeyboardUpFunc(keyboardUpFunc);
    glutSpecialUpFunc(specialUpFunc);
    glutPassiveMotionFunc(mouseMove);
    glutMotionFunc(mouseMove); // a button held does not stop mouse look
    glutMouseFunc(mouseClick);
    glutWindowStatusFunc(windowStatus);
}
