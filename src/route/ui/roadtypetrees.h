#pragma once
// The two built-in type tables that the build dialog and the route dialog show as check
// trees: road types (what the graph is built from, what a route may use) and object types
// (crossings recorded by the build, crossings a route should avoid). Each entry is a
// group under the tree's root or a child of the group before it.

#include <QString>
#include <QVector>

class QTreeWidget;
class QTreeWidgetItem;
class TRoadCodeList;

struct TRoadTypeEntry {
    const char* text;  // UTF-8
    int parent;        // index of the group entry, -1 for the root
    const char* code;
};

const QVector<TRoadTypeEntry>& RoadTypeTable();
const QVector<TRoadTypeEntry>& ObjectTypeTable();

// The items of one tree: the root and entry i of the table as item i.
struct TRoadTypeTree {
    QTreeWidgetItem* root = nullptr;
    QVector<QTreeWidgetItem*> items;
};

// Fills the tree (header hidden) with the root and the table's entries, every item
// checked or unchecked, and makes the root the tree's only top-level item.
TRoadTypeTree FillTypeTree(QTreeWidget* tree, const QString& rootText, const QVector<TRoadTypeEntry>& table,
                           bool checked);

// After a click on an item: every descendant takes the item's state; an unchecked item
// unchecks its parent and every further ancestor. Checking never checks an ancestor.
void PropagateCheckState(QTreeWidgetItem* item);

// Empties the list and adds, in pre-order under the root (the root adds nothing), the
// code of every checked entry; a checked group adds its own code and each checked child
// its own.
void CollectCheckedCodes(const TRoadTypeTree& tree, const QVector<TRoadTypeEntry>& table, TRoadCodeList& list);
