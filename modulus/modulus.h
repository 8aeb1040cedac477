// modulus: a frame of magnitudes.
#pragma once

#include "rule.h"

namespace modulus {
extern const frame::Rule rule;
}
