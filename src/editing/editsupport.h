#pragma once
// Small steps the quick-edit menu and the group and template commands share: leaving
// the view tool, the information box, the group and non-null views of the selection,
// and the objects a deletion took as the exchange server is told of them.

#include <QString>
#include <QVector>

#include "mapwindow/networklink.h"

class MapChild;
class TObj;
class TPlane;

namespace editsupport {

void Prompt(MapChild* window, const QString& text);
// Leaves the view tool. The hit list goes; the current object, which shares its copy,
// stays until the operation ends.
void ResetViewTool(MapChild* window);
void EndAfterReset(MapChild* window, int result);
// An information box titled "ТЕРВАН", through the window's prompter when it has one.
void InformationBox(MapChild* window, const QString& text);
// A warning box titled "ТЕРВАН", through the window's prompter when it has one.
void WarningBox(MapChild* window, const QString& text);
// A layer's name as the user sees it in "Слои карты", in guillemets: «Гидрография».
QString LayerName(const TPlane* plane);
// The selection without its empty entries.
QVector<TObj*> NonNullObjs(const QVector<TObj*>& objs);
// Replaces the selection by copies of the head and members of its first object's
// group; when that leaves nothing (an ungrouped object) the selection stays as it was.
void ExpandSelection(MapChild* window);
// The group fill: with an empty selection and a current object, the current object's
// group, or a copy of the object alone. `current` stands in for the window's current
// object when given.
void GroupFill(MapChild* window, const TObj* current = nullptr);
// What the window's edit engine deleted last: each touched number with its map.
QVector<TDeletedObject> DeletedObjects(const MapChild* window);

}  // namespace editsupport
