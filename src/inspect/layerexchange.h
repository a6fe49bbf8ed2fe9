#pragma once
// Exchange of one layer with a tactical user-map file set (.ppc with its .spc, .mpc and
// .hpc companions): reading every object of a set into a layer of a map, and writing a
// layer of a user map into a new set. The user is asked and told through a
// TUserPrompter, so both run headless.
//
// Object numbers change on the way in both directions; the links between objects
// (items 18, 91 and 98 of their semantics) are carried over through a table of old to
// new numbers, and a number naming an object that does not come along is dropped.

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <QString>

#include "import/toutputset.h"

class TObj;
class TPlane;
class TVObj;
class TUserPrompter;

// Items 18, 91 and 98 of a working text ("/" in front) renumbered by `table`; numbers
// not in the table are dropped and an item left empty goes. *group tells whether item
// 98 is left, *linked whether any of the three is.
std::string RenumberLinks(const std::string& working, const std::map<int, int>& table, bool* group, bool* linked);

class TLayerExchange {
public:
    explicit TLayerExchange(TUserPrompter* prompter) : prompter_(prompter) {}

    // Called by a read that got past the file-name check, before its closing message
    // (the dock re-renders the map there).
    std::function<void()> beforeResult;

    // "Читать из файла ": the objects of a chosen set into the layer `layerName` of
    // `map`. `loaded` is told of every object added. True when the read got past the
    // file-name check (beforeResult has then been called).
    bool ReadLayer(TObj* map, const std::string& layerName, const std::function<void(TObj*)>& loaded);
    // The same for a set already chosen (no chooser).
    bool ReadLayerFrom(TObj* map, const std::string& layerName, const std::string& path,
                       const std::function<void(TObj*)>& loaded);

    // "Сохранить в файл ": the layer `plane` of the user map `map` into a new set named
    // by the user. 1 written (and said where), 0 nothing done, negative on a failure
    // (shown). A map that is no tactical user map is refused before a name is asked.
    int SaveLayer(TObj* map, TPlane* plane);
    // The same for a chosen name.
    int SaveLayerTo(TObj* map, TPlane* plane, std::string path);
    // Every layer of the user map into one set, named by the user (the map's own file
    // proposed); the same results.
    int SaveAllLayers(TObj* map);
    int SaveLayersTo(TObj* map, const std::vector<TPlane*>& planes, std::string path);

    // Before a tactical user map whose layers hold objects its files do not (created,
    // changed or deleted since it was opened or its layers were saved) is discarded:
    // asks whether to save each changed layer into a set of its own, all layers into
    // one set, to go on without saving, or to cancel. True to go on (nothing to ask,
    // saved, or not to be saved); false when cancelled or a save did not succeed.
    bool KeepChanges(TObj* map);

    // One group of the layer (o a member or the head) into the open set: members first
    // in the order of the head's item 98, then the head; *lastNumber is the last
    // number used and moves on. 1, or a negative code when a write failed.
    static int WriteGroup(TVObj* o, int* lastNumber, FILE* records, FILE* metric, FILE* semantics);

    // The file name proposed for a layer: the layer name without "/" and "..".
    static std::string ProposedName(const std::string& layerName);

private:
    // beforeResult, then the closing message; true.
    bool Finish(const QString& text);
    // The refusal of a map that is no tactical user map, said; false when the map is one.
    bool RefusedMap(TObj* map, const TPlane* plane);
    // The save dialog for a set the layers of `map` go into, `proposed` offered: the
    // passport of the set the name chosen gives, the files the user agreed to replace in
    // agreed_; empty when cancelled or refused (a name with nothing before its extension:
    // said).
    QString AskSetName(TObj* map, const QString& proposed);
    TUserPrompter* prompter_;
    QStringList agreed_;
};

// Tests: the writes of every layer save pass this limit (FailAfterBytes makes a disk
// that fills up); null: none.
void SetLayerSaveWriteLimitForTest(TWriteLimit limit);
