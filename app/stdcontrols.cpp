#include "app/stdcontrols.h"
