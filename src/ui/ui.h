// Screens built from coloured rectangles with centred labels and click actions.
// Coordinates are window pixels, origin at the bottom-left, y upwards.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct Color {
    float r, g, b, a;
    Color(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
};

struct Text {
    bool visible;
    std::string content;
    Color color;

    Text(bool visible_, std::string content_, const Color& color_)
        : visible(visible_), content(std::move(content_)), color(color_) {}
    static Text none() { return {false, "", Color(0, 0, 0, 0)}; }

    // Draws the text centred on (x, y) in Helvetica 18, whose glyphs are
    // window pixels whatever the projection. Needs GL and GLUT.
    void display(int x, int y) const;
    // The summed advance widths of the characters.
    int width() const { return width(content); }
    static int width(const std::string& text);
};

// A rectangle of a texture drawn over a panel's fill, stretched to the panel.
// Texture 0 is no picture.
struct TexturePicture {
    unsigned int texture = 0;
    float uMin = 0, vMin = 0, uMax = 0, vMax = 0; // vMin at the panel's bottom edge
};

struct Panel {
    bool visible;   // a hidden panel hides its children too
    bool clickable; // a panel that is not clickable ignores clicks, children included
    int x, y;       // bottom-left corner, relative to the parent
    int width, height;
    Color color;
    Color borderColor;
    Text text;
    std::vector<Panel> children; // drawn after this one, positioned relative to it
    std::function<void()> onClick;
    TexturePicture picture; // none after construction

    Panel(bool visible_, bool clickable_, int x_, int y_, int width_, int height_, const Color& color_,
          const Color& borderColor_, const Text& text_, std::function<void()> onClick_ = {})
        : visible(visible_), clickable(clickable_), x(x_), y(y_), width(width_), height(height_), color(color_),
          borderColor(borderColor_), text(text_), onClick(std::move(onClick_)) {}

    void display(int originX, int originY) const;
    // Children are asked first, topmost first; then the panel's own
    // rectangle, edges included. A visible, clickable panel under the
    // pointer always takes the click, with or without an action.
    // An action may rebuild the screen that holds this panel: nothing of
    // the panel is touched once its action has run.
    bool handleMouseClick(int mouseX, int mouseY, int originX, int originY);
};

struct UI {
    bool visible;
    bool clickable;
    std::vector<Panel> panels; // in drawing order

    UI(bool visible_, bool clickable_) : visible(visible_), clickable(clickable_) {}

    void display() const;
    // True when some panel took the click.
    bool handleMouseClick(int mouseX, int mouseY);
};
