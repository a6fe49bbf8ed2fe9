/*
 * Starts a tactical plane with its own type, name and code.
 */
#include "model/totoplane.h"

TOtoPlane::TOtoPlane() {
    Type = kObjOtoPlane;
    Count = 0;
    Name = "UnName";
    Code = "10000000";
}
