#include "serial/Port.h"
