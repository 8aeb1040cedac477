// The frame library, the one header a program includes. Frame files are
// big-endian float32 values, no header: the packed spectrum of one block of
// a real signal (bins.h).
#pragma once

#include "bins.h"
#include "fail.h"
#include "memory.h"
#include "output.h"
#include "read.h"
#include "stream.h"
#include "usage.h"
