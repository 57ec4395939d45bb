#include "scene/ElementInstance.h"

ElementInstance::~ElementInstance() = default;
