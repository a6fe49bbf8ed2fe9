#pragma once
// The question the passport worker puts when it settles a new region's axial meridian:
// the program answers it with the dialog QSetLosqk (regions/ui), tests from a script.
// Also the conversions between the meridian and the dialog's three edits, so the
// scripted answers and the dialog read the user's numbers the same way.

#include <QString>

class TMeridianInput {
public:
    virtual ~TMeridianInput() = default;
    // Shows `losqk` (radians) for the user to confirm or change. True when accepted,
    // with `losqk` set to what the user entered; false (losqk untouched) when cancelled.
    virtual bool AskMeridian(double& losqk) = 0;
};

// The whole degrees, minutes and seconds of an angle (radians) as the dialog shows them.
struct TDmsTexts {
    QString Degrees, Minutes, Seconds;
};
TDmsTexts MeridianToTexts(double losqk);

// The angle (radians) of three edit texts: each read as a decimal number (a text that
// is no number counts as 0), added with their own signs.
double MeridianFromTexts(const QString& degrees, const QString& minutes, const QString& seconds);
