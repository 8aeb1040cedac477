// The plot's frame in projection units, the same whatever the window's size:
// one unit a point across and 256 units of levels up, inside a margin on
// every side. Window pixels stretch it to any size.
#pragma once

inline constexpr int margin = 10;
inline constexpr int margins = 2 * margin;              // added to the points across
inline constexpr int plot_units = 256;                  // the plot's height
inline constexpr int plot_top = margin + plot_units;    // the top grid line, 266
inline constexpr int plot_height = plot_units + margins;  // the projection's height, 276
