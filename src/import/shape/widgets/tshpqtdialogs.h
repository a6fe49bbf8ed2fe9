#pragma once
// The Shapefile import's questions answered with its Qt dialogs, each titled, moved
// to a fifth of the screen and executed modally.

#include "import/shape/shp_dialogs.h"

class TShpQtDialogs : public TShpDialogs {
public:
    bool InputData(shp_f20s& converter, const QStringList& files) override;
    int LayerSettings(shp_f20s& converter, const QString& path) override;
};
