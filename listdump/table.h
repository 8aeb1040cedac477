// listdump -t: a frame's whole spectrum as a table, one tab-separated line
// per bin after a header: the bin (DC as 0, then bins 1 to N/2 - 1, the
// Nyquist value as N/2), its frequency in Hz when the rate is known, and
// its level in dB, 10 log10 of its power (full scale; -inf for zero).
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string_view>

namespace listdump {

// A rate in Hz: a positive finite number, or nothing.
std::optional<double> rate(std::string_view word);

// The table of a frame's values, handed to `put` a MiB of text at a time;
// a rate of 0 leaves the frequencies out.
void table(std::span<const float> values, double rate, const std::function<void(std::string_view)>& put);

}  // namespace listdump
