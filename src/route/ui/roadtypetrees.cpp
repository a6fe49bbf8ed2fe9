/*
 * Turns two constant type tables into check trees and turns the checks back into road codes.
 * Position is the link between the two: item i of a filled tree stands for row i of its table, so
 * the same table has to be passed to FillTypeTree and later to CollectCheckedCodes. In between,
 * PropagateCheckState keeps groups and children consistent after a click.
 */
#include "route/ui/roadtypetrees.h"

#include <QTreeWidget>
#include <QTreeWidgetItem>

#include "route/troadcodelist.h"

const QVector<TRoadTypeEntry>& RoadTypeTable() {
    // The parent numbers are row positions: 4 is "Грунтовые дороги". A row inserted above it
    // shifts that group to 5, and its three children must be renumbered too.
    static const QVector<TRoadTypeEntry> table = {
        {"Автомобильные дороги", -1, "61200000"},
        {"Автомагистрали", 0, "61210000"},
        {"Автодороги с усовершенствованным покрытием", 0, "61220000"},
        {"Автодороги с покрытием (шоссе)", 0, "61230000"},
        {"Грунтовые дороги", -1, "61300000"},
        {"Автодороги без покрытия", 4, "61310000"},
        {"Грунтовые проселочные дороги", 4, "61320000"},
        {"Полевые и лесные дороги", 4, "61330000"},
        {"Улицы", -1, "45200000"},
    };
    return table;
}

const QVector<TRoadTypeEntry>& ObjectTypeTable() {
    static const QVector<TRoadTypeEntry> table = {
        {"Мосты", -1, "62310000"},
        {"Мосты на общем пролетном остновании", 0, "62311000"},
        {"Мосты на разобщеных пролетных остнованиях", 0, "62312000"},
        {"Мосты многоярусные", 0, "62313000"},
        {"Мосты подъемные и разводные", 0, "62314000"},
        {"Мосты прочие", 0, "62315000"},
        {"Путепроводы", -1, "62320000"},
    };
    return table;
}

TRoadTypeTree FillTypeTree(QTreeWidget* tree, const QString& rootText, const QVector<TRoadTypeEntry>& table,
                           bool checked) {
    const Qt::CheckState state = checked ? Qt::Checked : Qt::Unchecked;
    TRoadTypeTree out;
    tree->setHeaderHidden(true);
    tree->setHeaderLabel(QStringLiteral("1"));
    out.root = new QTreeWidgetItem(QStringList(rootText));
    out.root->setCheckState(0, state);
    for (const TRoadTypeEntry& entry : table) {
        // Only rows already turned into items can be parents, so a group must precede its
        // children; a parent index not yet reached falls back to the root.
        QTreeWidgetItem* parent = entry.parent >= 0 && entry.parent < out.items.size() ? out.items[entry.parent]
                                                                                        : out.root;
        auto* item = new QTreeWidgetItem(parent, QStringList(QString::fromUtf8(entry.text)));
        item->setCheckState(0, state);
        out.items.append(item);
    }
    // The tree takes ownership of the root and, through it, of every item, so the returned
    // pointers are valid only as long as the tree keeps them. Nothing is cleared first: the tree
    // has to arrive empty.
    tree->addTopLevelItem(out.root);
    tree->expandAll();
    return out;
}

namespace {

void SetSubtree(QTreeWidgetItem* item, Qt::CheckState state) {
    for (int i = 0; i < item->childCount(); ++i) {
        item->child(i)->setCheckState(0, state);
        SetSubtree(item->child(i), state);
    }
}

}  // namespace

// Unchecking "Автомагистрали" also unchecks "Автомобильные дороги" and the root but leaves the two
// sibling roads checked, so a checked group always means its whole branch was checked with it.
// Setting states here raises itemChanged, not itemClicked, so a click handler is not re-entered.
void PropagateCheckState(QTreeWidgetItem* item) {
    if (!item) return;
    const Qt::CheckState state = item->checkState(0);
    SetSubtree(item, state);
    if (state == Qt::Checked) return;
    for (QTreeWidgetItem* up = item->parent(); up; up = up->parent()) up->setCheckState(0, Qt::Unchecked);
}

void CollectCheckedCodes(const TRoadTypeTree& tree, const QVector<TRoadTypeEntry>& table, TRoadCodeList& list) {
    list.Clear();
    // The items were made in table order, which is the pre-order under the root.
    for (int i = 0; i < tree.items.size() && i < table.size(); ++i)
        if (tree.items[i]->checkState(0) == Qt::Checked) list.Add(table[i].code);
}
