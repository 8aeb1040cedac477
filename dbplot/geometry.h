// The plot's frame. Across, in window pixels: the plot between margins of
// 10 pixels, whatever the window's width and the frame's. Up, in projection
// units, the same whatever the window's height: 256 units of levels inside
// a margin of 10 below and above; window pixels stretch them to any height.
#pragma once

inline constexpr int margin = 10;
inline constexpr int margins = 2 * margin;              // the window's width less the plot's
inline constexpr int plot_units = 256;                  // the plot's height
inline constexpr int plot_top = margin + plot_units;    // the top grid line, 266
inline constexpr int plot_height = plot_units + margins;  // the projection's height, 276

// A window no narrower than this, so that a small frame's labels fit.
inline constexpr int min_window_width = 400;
// A picture drawn without a screen is at most this wide unless asked.
inline constexpr int max_picture_width = 1280;
