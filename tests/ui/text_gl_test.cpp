// Text in a real GL context: where a label is drawn, and that a hidden or
// empty one draws nothing.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include "ui/ui.h"

namespace {

TEST(Text, CentredOnItsPointAndSilentWhenHidden) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(0, 800, 0, 600);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    glColor4f(0.25f, 0.5f, 0.75f, 1);
    glRasterPos2f(7, 8);
    for (const Text& silent : {Text(false, "Start", Color(1, 0, 1, 1)), Text(true, "", Color(1, 0, 1, 1))}) {
        silent.display(400, 300);
        GLfloat colour[4], raster[4];
        glGetFloatv(GL_CURRENT_COLOR, colour);
        glGetFloatv(GL_CURRENT_RASTER_POSITION, raster);
        EXPECT_FLOAT_EQ(colour[1], 0.5f);
        EXPECT_FLOAT_EQ(raster[0], 7);
        EXPECT_FLOAT_EQ(raster[1], 8);
    }

    const Text label(true, "Start", Color(1, 0, 1, 1));
    const int width = label.width();
    ASSERT_GT(width, 0);
    label.display(400, 300);
    GLfloat raster[4];
    glGetFloatv(GL_CURRENT_RASTER_POSITION, raster);
    // Drawing advanced the raster position by the text's width from its start.
    EXPECT_FLOAT_EQ(raster[0], float(400 - width / 2 + width));
    EXPECT_FLOAT_EQ(raster[1], 291);
}

} // namespace
