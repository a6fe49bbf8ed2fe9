#pragma once
// The rules of the sign replacement that touch no window: the points of an object
// adapted to the kind of its new sign, and the semantics item 19 carried over.

#include <string>
#include <vector>

// The points (x, y pairs, map metres) of an object of oldKind for an object of
// newKind: a point becomes a 250 m line or a 250 m square area, a line or area a point
// at its first point, a line an area (closed; a two-point line gets a third point), a
// line or area a conditional line of its first two points. Other pairs keep the points.
std::vector<double> AdaptPointsToKind(const std::vector<double>& points, char oldKind, char newKind);

// Sets item 19 of sem to the value of item 19 of from. The item is found also in first
// place, and the new item follows the last complete one, so no empty item appears.
void CarryItem19(const std::string& from, std::string& sem);
