// The main window's commands on the text and picture items of the active map window,
// its legend files and its task log ("Ведение протокола"). Without an active map window
// they do nothing.

#include <QAction>

#include "app/brevane.h"
#include "mapwindow/mapchild.h"

void Brevane::cut() {
    if (MapChild* child = activeMapChild()) child->Cut_Item();
}

void Brevane::copy() {
    if (MapChild* child = activeMapChild()) child->Copy();
}

void Brevane::paste() {
    if (MapChild* child = activeMapChild()) child->PasteItem();
}

void Brevane::scaleItem(bool on) {
    if (MapChild* child = activeMapChild()) child->SetScaleItemMode(on);
}

void Brevane::rotateItem(bool on) {
    if (MapChild* child = activeMapChild()) child->SetRotateItemMode(on);
}

void Brevane::editTextItem() {
    if (MapChild* child = activeMapChild()) child->EditTextItem();
}

void Brevane::loadPixFromFile() {
    if (MapChild* child = activeMapChild()) child->LoadPixFromFile();
}

void Brevane::saveGraphicReport() {
    if (MapChild* child = activeMapChild()) child->SaveGraphicReport(QString());
}

void Brevane::openGraphicReport() {
    if (MapChild* child = activeMapChild()) child->OpenGraphicReport(QString());
}

void Brevane::DocumentSlot() {
    MapChild* child = activeMapChild();
    if (!child) return;
    const bool on = ui.DocumentAct->isChecked();
    // A log that does not open leaves logging off, and the action says so.
    if (!child->OpenReportData(on) && on) ui.DocumentAct->setChecked(false);
}
