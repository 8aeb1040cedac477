// Vectors of W lanes, in GCC's vector extensions: doubles, and the floats
// and 32-bit integers of as many lanes.
#pragma once

namespace vecmath {

template <int W>
struct Lanes {
  typedef double D __attribute__((vector_size(8 * W)));
  typedef float F __attribute__((vector_size(4 * W)));
  typedef int I __attribute__((vector_size(4 * W)));
  typedef unsigned U __attribute__((vector_size(4 * W)));
};

}  // namespace vecmath
