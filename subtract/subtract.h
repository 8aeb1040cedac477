// subtract: the magnitude difference of two frames.
#pragma once

#include "rule.h"

namespace subtract {
extern const frame::Rule2 rule;
}
