// The main window's region-passport commands: each runs one operation of a fresh
// passport worker, which asks and reports through the window's prompter (the program's
// dialogs; a script under test).

#include "app/brevane.h"
#include "regions/tcreatpasportreg.h"
#include "regions/ui/tdialogmeridianinput.h"
#include "regions/ui/tdialognamelistinput.h"

void Brevane::createReg() {
    TDialogMeridianInput meridian;
    TCreatPasportReg worker(settingsPath, Prompter(), &meridian);
    worker.CreateReg();
}

void Brevane::addZapReg() {
    TDialogNameListInput names(this);
    TCreatPasportReg worker(settingsPath, Prompter(), nullptr, &names);
    worker.ShowResult(worker.AddZapReg());
}

void Brevane::deleteZapReg() {
    TDialogNameListInput names(this);
    TCreatPasportReg worker(settingsPath, Prompter(), nullptr, &names);
    worker.ShowResult(worker.DeleteZapReg());
}
