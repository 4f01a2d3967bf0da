// Asks the GL driver to wait for the display's refresh at each buffer swap.
#pragma once

// Needs the window's GL context current. Returns false where the driver
// offers no swap control; the loop's own pacing then caps the frame rate.
bool requestVerticalSync();
