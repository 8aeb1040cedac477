// decibel: a frame of levels.
#pragma once

#include "frame.h"

namespace decibel {
extern const frame::Rule rule;
}
