#pragma once
// A user map: the tactical situation over the map sheets.

#include <string>

#include "model/tf20map.h"

class TOtoMap : public TF20Map {
public:
    TOtoMap();
    TOtoMap(const TOtoMap& other);

    TObj* Clone() const override;

    int32_t Attr1 = 3;  // handed to the planes read into the map; 0 hides the map
    int32_t Attr2 = 0;
    std::string TimeText = "21.00.00";
    double Factor = 1.0;
};
