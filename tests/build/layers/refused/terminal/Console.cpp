#include "terminal/LineStore.h"
#include "terminal/widgets/ConsoleView.h"
