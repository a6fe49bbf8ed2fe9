/*
 * Gives a user map its type code and default title, and copies its four own fields after the
 * base's.
 */
#include "model/totomap.h"

TOtoMap::TOtoMap() {
    Type = kObjUserMap;
    // "Оперативная Обстановка" in Windows-1251.
    Title = "\xCE\xEF\xE5\xF0\xE0\xF2\xE8\xE2\xED\xE0\xFF \xCE\xE1\xF1\xF2\xE0\xED\xEE\xE2\xEA\xE0";
}

TOtoMap::TOtoMap(const TOtoMap& o)
    : TF20Map(o), Attr1(o.Attr1), Attr2(o.Attr2), TimeText(o.TimeText), Factor(o.Factor) {}

TObj* TOtoMap::Clone() const { return new TOtoMap(*this); }
