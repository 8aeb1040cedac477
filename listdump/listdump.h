// listdump: the DC value and the first slot of the lower bins of a frame,
// as a list named after the path.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace listdump {

// The list's name: the path cut at its first '.'. Nothing when the
// character after that '.' is 'm': such a path lists nothing.
std::optional<std::string> name(const char* path);

// The list of a frame's values, handed to `put` a MiB of text at a time.
void list(std::string_view name, std::span<const float> values,
          const std::function<void(std::string_view)>& put);

}  // namespace listdump
