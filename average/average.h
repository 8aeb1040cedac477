// average: one frame from one or more of the same length.
#pragma once

#include "frame.h"

namespace average {
extern const frame::Fold rule;
}
