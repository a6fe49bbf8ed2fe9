#pragma once
// The map-load thread: reads one sheet or a whole region in the background so that the
// main window stays responsive. The window creates one per load, starts it at the
// lowest priority and, once finished() arrived and the thread was waited for, reads
// Result and takes the loaded map.

#include <QString>
#include <QStringList>
#include <QThread>

#include <memory>

#include "model/loadmap.h"

class TObj;
class TReg;
class TResFStore;

class MyThreadLoadW : public QThread {
public:
    // region: the region built from a region passport (the thread owns it from now
    // on), or null for a sheet.
    MyThreadLoadW(TLoadHost host, TResFStore* store, QString fileName, QStringList matrixNames, TReg* region);
    // Waits for the thread; a map nobody took is discarded.
    ~MyThreadLoadW() override;
    MyThreadLoadW(const MyThreadLoadW&) = delete;
    MyThreadLoadW& operator=(const MyThreadLoadW&) = delete;

    // 0 when created, -1 while loading, then 1 or the negative code of the failure.
    int Result = 0;
    const QString FileName;
    const QStringList MatrixNames;

    // The region (filled in place) or the sheet read; null for a sheet not read.
    TObj* LoadedMap() const { return loaded_.get(); }
    // Hands the map over to the caller.
    std::unique_ptr<TObj> TakeLoadedMap() { return std::move(loaded_); }

    // A region passport name holds ".RAG" or ".rag", a sheet passport ".P" or ".p", at
    // index 1 or later (case-sensitive, the dot taken literally).
    static bool IsRegionName(const QString& name);
    static bool IsSheetName(const QString& name);

protected:
    void run() override;

private:
    TLoadHost host_;
    TResFStore* store_;
    std::unique_ptr<TObj> loaded_;
};
