// The test kit, for unit and end-to-end tests (GoogleTest). Fuzz targets
// take the part without GoogleTest, through fuzz.h.
#pragma once

#include "bytes.h"
#include "files.h"
#include "run.h"
#include "tempdir.h"
