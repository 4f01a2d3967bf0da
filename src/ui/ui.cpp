#include "ui/ui.h"

#include <GL/freeglut.h>

namespace {

void* const font = GLUT_BITMAP_HELVETICA_18;
constexpr int fontHalfHeight = 9;

// Corners from the bottom-left, counter-clockwise.
void drawRectangle(GLenum mode, const Color& c, float left, float bottom, float right, float top) {
    glColor4f(c.r, c.g, c.b, c.a);
    glBegin(mode);
    glVertex2f(left, bottom);
    glVertex2f(right, bottom);
    glVertex2f(right, top);
    glVertex2f(left, top);
    glEnd();
}

// With GL_MODULATE a white colour leaves the texels as they are.
void drawPicture(const TexturePicture& p, float left, float bottom, float right, float top) {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, p.texture);
    glColor4f(1, 1, 1, 1);
    glBegin(GL_QUADS);
    glTexCoord2f(p.uMin, p.vMin);
    glVertex2f(left, bottom);
    glTexCoord2f(p.uMax, p.vMin);
    glVertex2f(right, bottom);
    glTexCoord2f(p.uMax, p.vMax);
    glVertex2f(right, top);
    glTexCoord2f(p.uMin, p.vMax);
    glVertex2f(left, top);
    glEnd();
    glDisable(GL_TEXTURE_2D);
}

} // namespace

int Text::width(const std::string& text) {
    int total = 0;
    for (unsigned char c : text)
        total += glutBitmapWidth(font, c);
    return total;
}

void Text::display(int x, int y) const {
    if (!visible || content.empty())
        return;
    const int w = width();
    // The raster position takes the colour current when it is set.
    glColor4f(color.r, color.g, color.b, color.a);
    // The offsets are window pixels, as the glyphs are, so the text stays
    // centred on its point where the screens are drawn scaled; and a text
    // that starts left of the window still shows the part inside it.
    glRasterPos2f(float(x), float(y));
    glBitmap(0, 0, 0, 0, float(-(w / 2)), float(-fontHalfHeight), nullptr);
    for (unsigned char c : content)
        glutBitmapCharacter(font, c);
}

void Panel::display(int originX, int originY) const {
    if (!visible)
        return;
    const int ax = originX + x, ay = originY + y;
    const float left = float(ax), bottom = float(ay), right = float(ax + width), top = float(ay + height);
    // Under the 2D pass's blending a colour with alpha 0 leaves every pixel
    // as it was, so it is not drawn at all (the crosshair's panel covers the window).
    if (color.a != 0)
        drawRectangle(GL_QUADS, color, left, bottom, right, top);
    if (picture.texture != 0)
        drawPicture(picture, left, bottom, right, top);
    if (borderColor.a != 0)
        drawRectangle(GL_LINE_LOOP, borderColor, left, bottom, right, top);
    text.display(ax + width / 2, ay + height / 2);
    for (const Panel& child : children)
        child.display(ax, ay);
}

bool Panel::handleMouseClick(int mouseX, int mouseY, int originX, int originY) {
    if (!visible || !clickable)
        return false;
    const int ax = originX + x, ay = originY + y;
    for (auto child = children.rbegin(); child != children.rend(); ++child)
        if (child->handleMouseClick(mouseX, mouseY, ax, ay))
            return true;
    if (mouseX < ax || mouseX > ax + width || mouseY < ay || mouseY > ay + height)
        return false;
    if (onClick) {
        // Run from a copy: the action may destroy this panel.
        const std::function<void()> action = onClick;
        action();
    }
    return true;
}

void UI::display() const {
    if (!visible)
        return;
    glDisable(GL_DEPTH_TEST);
    for (const Panel& panel : panels)
        panel.display(0, 0);
    glEnable(GL_DEPTH_TEST);
}

bool UI::handleMouseClick(int mouseX, int mouseY) {
    if (!visible || !clickable)
        return false;
    for (auto panel = panels.rbegin(); panel != panels.rend(); ++panel)
        if (panel->handleMouseClick(mouseX, mouseY, 0, 0))
            return true;
    return false;
}
