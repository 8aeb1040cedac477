// subtract: the magnitude difference of two frames.
#pragma once

#include "frame.h"

namespace subtract {
extern const frame::Rule2 rule;
}
