#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace config {

// The placement of a window, by its component name ("FormTuQor", ...). The
// window layer copies it from and into the real window.
struct FormGeometry {
    std::string name;
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// The column widths of a grid, by its component name ("StringGrid1").
struct GridColumns {
    std::string name;
    std::vector<int32_t> widths;
};

// A screen rectangle: left and top inside, right and bottom outside.
struct ScreenRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// The bounding rectangle of all monitors.
ScreenRect DesktopRect(const std::vector<ScreenRect>& monitors);

// Moves a window whose top-left corner lies off the desktop back to 0 on the
// axis that is off; only the corner is checked.
void KeepFormOnScreen(FormGeometry& form, const ScreenRect& desktop);

}  // namespace config
