#pragma once
// The Shapefile import's questions answered with its Qt dialogs, each titled, moved
// to a fifth of the screen and executed modally.

#include "import/shape/shp_dialogs.h"

class QErrorMessage;

class TShpQtDialogs : public TShpDialogs {
public:
    bool InputData(shp_f20s& converter, const QStringList& files) override;
    int LayerSettings(shp_f20s& converter, const QString& path) override;
    // Shown in the import's error message: non-modal, without parent, titled
    // "shp_f20s"; its own check box lets the user suppress a message's repeats.
    void ErrorMessage(const QString& text) override;
    // The error message, one for the whole program so that a suppressed message stays
    // suppressed in later runs; made on first use (null with create false until then)
    // and deleted with the application.
    static QErrorMessage* ErrorDialog(bool create = true);
};
