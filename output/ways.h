// The ways an output is written. Which condition leads to which is listed
// once, in private/way.cc.
#pragma once

namespace frame {

enum class Way { replace, in_place, descriptor, refuse };

}  // namespace frame
