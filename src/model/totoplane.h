#pragma once
// The plane of tactical-situation objects of a user map.

#include "model/tplane.h"

class TOtoPlane : public TPlane {
public:
    TOtoPlane();
};
