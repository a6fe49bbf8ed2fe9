// The window's side of its text and picture items, legend files and task log: the
// commands are handed to the document input installed on the window.
#include "mapwindow/mapchild.h"
#include "mapwindow/mapinput.h"

// Passes each document command to documentInput_ together with the window itself, so that the
// input knows which window to work on. With no input installed the commands do nothing and the
// queries answer false or an empty byte array, which a caller cannot tell from a refusal by the
// input. The scale and rotate modes and the document view go out as signals instead and need no
// input.
void MapChild::Cut_Item() {
    if (documentInput_) documentInput_->CutItems(this);
}

void MapChild::Copy() {
    if (documentInput_) documentInput_->CopyItems(this);
}

void MapChild::PasteItem() {
    if (documentInput_) documentInput_->PasteItem(this);
}

void MapChild::SetScaleItemMode(bool on) { emit scaleItem(on); }

void MapChild::SetRotateItemMode(bool on) { emit rotateItem(on); }

void MapChild::EditTextItem() {
    if (documentInput_) documentInput_->EditTextItems(this);
}

void MapChild::LoadPixFromFile() {
    if (documentInput_) documentInput_->LoadPixFromFile(this);
}

bool MapChild::SaveGraphicReport(QString fileName) {
    return documentInput_ && documentInput_->SaveGraphicReport(this, fileName);
}

QByteArray MapChild::GraphicReportBytes() {
    return documentInput_ ? documentInput_->GraphicReportBytes(this) : QByteArray();
}

void MapChild::OpenGraphicReport(QString fileName) {
    if (documentInput_) documentInput_->OpenGraphicReport(this, fileName);
}

bool MapChild::OpenReportData(bool on) { return documentInput_ && documentInput_->OpenReportData(this, on); }

// A null list is dropped like a missing input, because the lines are handed on by dereferencing
// the pointer.
void MapChild::slotSaveReport(QStringList* lines) {
    if (documentInput_ && lines) documentInput_->SaveReport(this, *lines);
}

void MapChild::viewZapasTKDoc(QStringList lines) {
    emit viewDocReg(lines);
}
