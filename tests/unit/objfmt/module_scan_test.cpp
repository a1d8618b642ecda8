#include <gtest/gtest.h>
#include "objfmt/bit_reader.h"
#include "objfmt/bit_writer.h"
TEST(Placeholder3, Builds) { SUCCEED(); }
