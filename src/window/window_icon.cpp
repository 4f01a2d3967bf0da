/*
 * Packs all the icon sizes into one list before the single setWindowIcon call, since each such
 * call replaces the whole property.
 */
#include "window/window_icon.h"

#include "window/x_window.h"

namespace {

constexpr int iconSizes[] = {16, 32, 48, 64};

} // namespace

void giveWindowItsIcon(const IconPicture& picture) {
    std::vector<unsigned long> property;
    for (int size : iconSizes) {
        property.push_back((unsigned long)size);
        property.push_back((unsigned long)size);
        for (std::uint32_t pixel : picture(size))
            property.push_back(pixel);
    }
    setWindowIcon(property);
}
