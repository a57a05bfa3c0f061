// How a picture meets a screen of another shape.
#pragma once

enum class Placement {
    Stretch, // to the screen's size, out of shape
    Fill, // scaled to cover the screen, the middle kept
    Fit, // scaled to fit whole, on bars in a colour of its edges
};
