// Building blocks of the tape kernel. Each block keeps its own state and does one thing per call, so that the
// kernel's stages read as its signal flow. Everything here is real-time safe once constructed.
#pragma once

#include "blocks/GenGuards.h"
#include "blocks/GenAllocation.h"
#include "blocks/GenCosineTable.h"
#include "blocks/GenCycle.h"
#include "blocks/GenPhasor.h"
#include "blocks/GenNoise.h"
#include "blocks/GenRamp.h"
#include "blocks/GenSmoother.h"
#include "blocks/GenChange.h"
#include "blocks/GenCounter.h"
#include "blocks/GenDelay.h"
#include "blocks/GenVectors.h"
