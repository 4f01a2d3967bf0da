/*
 * Asks for a swap interval of 1 through the first GLX swap-control extension that is both listed
 * and has a function, trying the per-drawable EXT form first.
 */
#include "window/vsync.h"

#include <string>

#include <GL/glx.h>

namespace {

using SwapIntervalEXT = void (*)(Display*, GLXDrawable, int);
using SwapInterval = int (*)(int);

// GLX may return a non-null pointer even for an unsupported function, so callers check the
// extension list first.
__GLXextFuncPtr function(const char* name) { return glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)); }

} // namespace

bool requestVerticalSync() {
    Display* display = glXGetCurrentDisplay();
    const GLXDrawable drawable = glXGetCurrentDrawable();
    if (!display || !drawable)
        return false;
    const char* list = glXQueryExtensionsString(display, DefaultScreen(display));
    const std::string extensions = list ? list : "";
    auto offers = [&](const char* extension) { return extensions.find(extension) != std::string::npos; };

    if (offers("GLX_EXT_swap_control"))
        if (auto swapInterval = reinterpret_cast<SwapIntervalEXT>(function("glXSwapIntervalEXT"))) {
            // This call returns nothing, so true means asked for, not confirmed.
            swapInterval(display, drawable, 1);
            return true;
        }
    const struct {
        const char* extension;
        const char* name;
    } others[] = {{"GLX_MESA_swap_control", "glXSwapIntervalMESA"}, {"GLX_SGI_swap_control", "glXSwapIntervalSGI"}};
    // The first function found decides: if it returns non-zero, the next is not tried.
    for (const auto& other : others)
        if (offers(other.extension))
            if (auto swapInterval = reinterpret_cast<SwapInterval>(function(other.name)))
                return swapInterval(1) == 0;
    return false;
}
