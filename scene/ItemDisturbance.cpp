#include "scene/ItemDisturbance.h"

ItemDisturbance itemDisturbance;
