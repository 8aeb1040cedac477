// modulus: a frame of magnitudes.
#pragma once

#include "frame.h"

namespace modulus {
extern const frame::Rule rule;
}
