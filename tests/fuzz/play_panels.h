// The panels of every screen, in one numbering that the play fuzzer's
// points use (play_actions.h): the title's, the pause menu's, the
// inventory's and the crosshair overlay's, each panel before its children.
#pragma once

#include <string>
#include <vector>

struct Panel;
struct UI;

struct PanelPlace {
    const UI* screen;
    const Panel* panel;
    std::string label;            // the panel's text, or ""
    int left, bottom, right, top; // window pixels, y upwards, edges included
    bool clickable;               // and every panel it lies in
};

std::vector<PanelPlace> panelsOfScreens();
// The number of the first panel labelled `label`, or -1.
int panelNumber(const std::string& label);
