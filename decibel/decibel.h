// decibel: a frame of levels.
#pragma once

#include "rule.h"

namespace decibel {
extern const frame::Rule rule;
}
