#include "view.h"

#include <gtest/gtest.h>

TEST(View, Placeholder) {}
