// MinInt is constexpr and lives in the header; this unit has nothing else.
#include "controls/gradient/NumMan.h"

static_assert(MinInt(3, -2) == -2 && MinInt(-2, 3) == -2 && MinInt(4, 4) == 4);
