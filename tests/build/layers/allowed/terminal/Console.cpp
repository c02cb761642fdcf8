#include "base/Result.h"
#include "serial/PortCom.h"
#include "terminal/LineStore.h"
