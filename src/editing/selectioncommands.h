#pragma once
// Helpers the selection commands of a map window share with the other commands that
// put objects into a map or take them from the current object.

#include <QString>

class MapChild;
class TMap;
class TPlane;

// The layer a command creates objects in: the map's active layer. Without one the
// warning "Не указан активный слой", and the map's first layer whose code begins with
// "1" is made active and returned; null (the command stops) when the map has none.
TPlane* RequireActiveLayer(MapChild* window, TMap* map);

// Group fill: with an empty selection and a current object, the selection becomes
// copies of the current object's whole group, or a copy of the current object alone.
void GroupFill(MapChild* window);
// Single fill: with an empty selection, a copy of the current object.
void SingleFill(MapChild* window);

// Leaves the view tool (view tool 0, changeMode(0)) keeping the current object: the
// reset empties the identify hits, and the current object shares its copy with them.
void LeaveViewToolKeepingCurrent(MapChild* window);

// The boxes of the commands, titled "ТЕРВАН": through the window's prompter when it
// has one, else Qt's message boxes.
void CommandWarning(MapChild* window, const QString& text);
void CommandInformation(MapChild* window, const QString& text);
