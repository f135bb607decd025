#pragma once
// The Accelerate stand-in: vDSP, vForce and the BLAS copies.
#include "accelerate/BlasCopy.h"
#include "accelerate/VDSP.h"
#include "accelerate/VForce.h"
