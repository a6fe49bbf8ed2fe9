/*
 * Picks the region or the sheet loader from the passport's name alone and runs it on the thread; a
 * name that fits neither test leaves Result and loaded_ as they were.
 */
#include "model/mythreadloadw.h"

#include <QFile>

#include "model/tf20map.h"
#include "model/treg.h"

MyThreadLoadW::MyThreadLoadW(TLoadHost host, TResFStore* store, QString fileName, QStringList matrixNames,
                             TReg* region)
    : FileName(std::move(fileName)),
      MatrixNames(std::move(matrixNames)),
      host_(std::move(host)),
      store_(store),
      loaded_(region) {}

// Members are destroyed after this body, so waiting here keeps run() from using host_ or loaded_
// once they are gone.
MyThreadLoadW::~MyThreadLoadW() { wait(); }

bool MyThreadLoadW::IsRegionName(const QString& name) {
    return name.indexOf(".RAG", 1) >= 1 || name.indexOf(".rag", 1) >= 1;
}

bool MyThreadLoadW::IsSheetName(const QString& name) {
    return name.indexOf(".P", 1) >= 1 || name.indexOf(".p", 1) >= 1;
}

void MyThreadLoadW::run() {
    // A load asked to stop (its window is closing) reads no further sheets.
    if (!host_.Interrupted) host_.Interrupted = [this] { return isInterruptionRequested(); };
    const std::string path = QFile::encodeName(FileName).toStdString();
    // The region test comes first: a name such as "a.rag/b.P" passes both and loads as a region.
    if (IsRegionName(FileName)) {
        auto* region = dynamic_cast<TReg*>(loaded_.get());
        // The return value is dropped because loaded_ keeps owning the region.
        LoadRegion(host_, region, path, store_, Result);
    } else if (IsSheetName(FileName)) {
        loaded_.reset(LoadSheet(host_, path, store_, Result));
    }
}
