// The windows a block is weighed by before its transform: periodic forms,
// as for spectral analysis, each a sum of cosines.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace frames {

enum class Window { rect, hann, hamming, blackman, blackman_harris, flattop };

// The window a name names, or nothing.
std::optional<Window> window_named(std::string_view name);
// Every name, for a message: "rect, hann, ... or flattop".
extern const char* const window_names;

// The window's n weights, in double precision.
std::vector<double> window(Window w, std::size_t n);

}  // namespace frames
