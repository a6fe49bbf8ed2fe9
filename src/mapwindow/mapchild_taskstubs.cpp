// Hand-over points of the analysis tasks whose tools are not in the program yet: the
// landing-site search, the 3D views and the identification of user-map objects. The
// task mouse handling calls them when its input is complete; until the tools arrive
// they do nothing and the task waits for the user to end it.

#include "mapwindow/mapchild.h"
#include "model/trectd.h"

void MapChild::SearchSites(const TRectD& mapRect) { Q_UNUSED(mapRect); }

void MapChild::IdentObjsInRect(const TRectD& mapRect) { Q_UNUSED(mapRect); }
