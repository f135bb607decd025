#include "platform/accelerate/VForce.h"
#include <gtest/gtest.h>
