#include "base/Result.h"
#include "terminal/Line.h"
