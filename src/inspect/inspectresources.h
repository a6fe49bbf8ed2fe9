#pragma once
// The inspection widgets' own pictures (the map list's eyes, the object information
// dialog's window and browse icons) live in a resource file of this static library:
// whoever shows them registers it first, since nothing else keeps it linked in.

#include <QtGlobal>

inline void InitInspectResources() { Q_INIT_RESOURCE(inspect); }
