// average: one frame from one or more of the same length.
#pragma once

#include "rule.h"

namespace average {
extern const frame::Fold rule;
}
