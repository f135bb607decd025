#pragma once
// The Accelerate stand-in: vDSP, vForce and the BLAS copies.
#include "platform/accelerate/BlasCopy.h"
#include "platform/accelerate/VDSP.h"
#include "platform/accelerate/VForce.h"
