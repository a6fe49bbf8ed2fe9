#pragma once
// The program's answer to the worker's meridian question: the modal QSetLosqk dialog.

#include "regions/tmeridianinput.h"

class TDialogMeridianInput : public TMeridianInput {
public:
    bool AskMeridian(double& losqk) override;
};
