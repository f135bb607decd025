#include "platform/accelerate/VDSP.h"
#include <gtest/gtest.h>
