#pragma once
// A tactical-situation object of a user map: a vector object with two more bytes.

#include "model/tvobj.h"

class TOtoObj : public TVObj {
public:
    TOtoObj();
    TOtoObj(const TOtoObj& other) = default;

    TObj* Clone() const override;
    int GetSerialSize() const override;
    int Serialize(char* buf, int len) const override;
    int Deserialize(const char* buf, int len) override;

    uint8_t Flag = 0;
    // The shape it was entered in: 1 default, 2 two-point line, 3 polyline, 4 area,
    // 6 circle, 7 square, 11 rectangle.
    uint8_t Form = 1;
};
