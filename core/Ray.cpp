/*
 * Evaluates a point on a ray; t equals distance only when direction has unit length.
 */
#include "core/Ray.h"

Vector3 Ray::pointAt(float t) const
{
    return origin + direction * t;
}
