#include "platform/engine/Geometry.h"
