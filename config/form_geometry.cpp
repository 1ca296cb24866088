/*
 * Computes the bounding box of all monitor rectangles and pulls a saved window's top-left corner
 * back onto it, one axis at a time.
 */
#include "config/form_geometry.h"

#include <algorithm>

namespace config {

ScreenRect DesktopRect(const std::vector<ScreenRect>& monitors) {
    if (monitors.empty()) {
        // With no monitors the all-zero rectangle comes back, and against it every corner counts
        // as off and is reset to 0.
        return {};
    }
    ScreenRect r = monitors.front();
    for (const ScreenRect& m : monitors) {
        r.left = std::min(r.left, m.left);
        r.top = std::min(r.top, m.top);
        r.right = std::max(r.right, m.right);
        r.bottom = std::max(r.bottom, m.bottom);
    }
    return r;
}

void KeepFormOnScreen(FormGeometry& form, const ScreenRect& desktop) {
    // Right is outside, so on a desktop of 0..1920 a left of 1920 counts as off and becomes 0.
    if (form.left < desktop.left || form.left >= desktop.right) {
        form.left = 0;
    }
    if (form.top < desktop.top || form.top >= desktop.bottom) {
        form.top = 0;
    }
}

}  // namespace config
