#pragma once

#include "engine/MainFrameEngine.h"
#include "device/IcKX41Vx.h"
