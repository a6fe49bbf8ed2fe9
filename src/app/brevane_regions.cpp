// The main window's region-passport commands: each runs one operation of a fresh
// passport worker, which asks and reports through the program's dialogs.

#include "app/brevane.h"
#include "mapwindow/tdialogprompter.h"
#include "regions/tcreatpasportreg.h"
#include "regions/ui/tdialogmeridianinput.h"
#include "regions/ui/tdialognamelistinput.h"

void Brevane::createReg() {
    TDialogPrompter prompter(this);
    TDialogMeridianInput meridian;
    TCreatPasportReg worker(settingsPath, &prompter, &meridian);
    worker.CreateReg();
}

void Brevane::addZapReg() {
    TDialogPrompter prompter(this);
    TDialogNameListInput names(this);
    TCreatPasportReg worker(settingsPath, &prompter, nullptr, &names);
    worker.ShowResult(worker.AddZapReg());
}

void Brevane::deleteZapReg() {
    TDialogPrompter prompter(this);
    TDialogNameListInput names(this);
    TCreatPasportReg worker(settingsPath, &prompter, nullptr, &names);
    worker.ShowResult(worker.DeleteZapReg());
}
