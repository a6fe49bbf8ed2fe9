#pragma once
// The rules of the layers dock without its widgets: the list of the planes of one map
// (a sheet, a user map or every sheet of a region), the layer tree with its check
// boxes, Apply, the shown-code lists of the workspace, the rows of the object table and
// the layer commands (delete, clear, make active, move). The dock only shows this.
//
// Layers are matched by their stored name: in a region the planes of one name in
// every sheet form one layer.

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <QString>

class TObj;
class TPlane;
class TVObj;
class TLayerClassNames;

// One listed plane.
struct TLayerItem {
    std::string code;    // TPlane::GetCode
    std::string name;    // TPlane::GetName
    bool shown = false;  // the plane's visible byte was 1 when listed
    bool active = false;
    int32_t order = 0;
    TPlane* plane = nullptr;  // not owned
};

// The six kinds a layer item may have as children, in this order.
enum TLayerKind : int {
    kLayerKindPoint = 0,     // "Дискретный"
    kLayerKindLine = 1,      // "Линейный"
    kLayerKindArea = 2,      // "Площадной"
    kLayerKindNames = 3,     // "Собственные названия"
    kLayerKindQuality = 4,   // "Качеств. характеристики"
    kLayerKindComments = 5,  // "Пояснительные"
    kLayerKindCount = 6,
    kLayerKindNone = -1,
};

// The child label an object creates in its layer's item (kLayerKindNone for none).
int KindLabelOf(char kind, const std::string& code);
// The child whose check state Apply gives objects of this kind (kLayerKindNone: none).
int ApplyLabelOf(char kind);
// The label texts, index 0 to 5.
const std::array<QString, kLayerKindCount>& KindLabels();
// White space cut at both ends and each inner run made one blank.
std::string SimplifiedName(const std::string& text);

// A kind item of the tree.
struct TKindNode {
    int label = kLayerKindNone;
    bool checked = false;
};

// A layer item of the tree: one per distinct layer name.
struct TLayerNode {
    std::string name;  // the stored name the item stands for
    std::string text;  // the name simplified, shown
    std::string tip;   // the code simplified
    bool checked = false;
    bool active = false;
    std::vector<TKindNode> kinds;  // in the order the kinds were first met
    int KindIndex(int label) const;
};

// One row of the object table.
struct TObjectRow {
    std::string code;       // class code, simplified
    std::string layerCode;  // code of the layer the row belongs to
    bool checked = false;
    QString name;           // classifier name, " " when not listed
};

class TLayerList {
public:
    // Rebuilds the list from a map (vector map, user map or region; other nodes list
    // nothing) and empties the tree. False without a map.
    bool Init(TObj* map);
    // Adds the entries to the tree (also to a tree that already holds items); a second
    // call adds no duplicate, updates the layer items' states and keeps the kind items'.
    void FillTree();
    // Forgets list and tree.
    void Reset();

    const std::vector<TLayerItem>& Items() const { return items_; }
    std::vector<TLayerNode>& Nodes() { return nodes_; }
    const std::vector<TLayerNode>& Nodes() const { return nodes_; }
    // Index of the layer item of the active layer, or -1.
    int ActiveNode() const { return activeNode_; }
    // Index of the layer item of that stored name, or -1.
    int NodeOf(const std::string& name) const;

    // A click on a layer item (kind -1) or on a kind item, after Qt toggled its box to
    // `checked`: children follow a layer item; a layer item is checked while one of its
    // kind items is.
    void ItemClicked(int node, int kind, bool checked);
    // Unchecks (reset true) or checks every layer and kind item.
    void SetAllChecks(bool checked);

    // Apply of the layer tab: the visible bytes of the planes and of their objects by
    // the tree's check boxes.
    void ApplyLayerVisibility();
    void ApplyLayerVisibility(const TLayerNode& node);

    // The codes of the shown planes and their shown objects, appended, sorted and made
    // unique; returns the vector's size.
    int GetViewList(std::vector<std::string>& codes) const;
    // Visible bytes of every plane and object by whether its code is listed; an empty
    // list (or an empty dock) changes nothing.
    void SetViewList(const std::vector<std::string>& codes);

    // The rows of one layer (matched by simplified name), checked only when the layer
    // is checked and the objects of the code are shown.
    std::vector<TObjectRow> ObjectRows(const std::string& layerName, bool layerChecked,
                                       const TLayerClassNames& classes) const;
    // Visible bytes of the objects of one class code in the planes of one layer code.
    void ApplyObjectVisibility(const std::string& layerCode, const std::string& classCode, bool shown);

    // The planes of a layer name.
    std::vector<TPlane*> PlanesNamed(const std::string& name) const;
    // Layer commands; the caller rebuilds the list afterwards (the planes may be gone).
    // Delete marks every object record of the planes deleted in the sheets' files and
    // removes the planes: 1, or, with nothing changed, the code of a map of the layer that
    // takes no write (read only, or written by another window since it was read; see
    // TF20Map::WriteRefusal). Clear empties them in memory only.
    int DeleteLayer(const std::string& name);
    // The code of the first map of the layer that takes no write now, or 0.
    int LayerWriteRefusal(const std::string& name) const;
    void ClearLayer(const std::string& name);
    // Takes the mark off the layer `old` and off every other marked layer, and marks
    // `name`, unless it was marked.
    void ToggleActive(const std::string& name, const std::string& old);
    void MoveLayer(const std::string& name, bool down);

    // Drops the entries of a map that is being removed (a sheet, a user map or a
    // region); true when something was dropped. The tree is rebuilt from what is left.
    bool RemoveMapEntries(const TObj* map);

private:
    void Append(TObj* map);
    std::vector<TLayerItem> items_;
    std::vector<TLayerNode> nodes_;
    std::unordered_map<std::string, int> nodeByName_;
    int activeNode_ = -1;
};

// The workspace's part: the shown codes of a map as GetViewList gives them, and the
// saved codes handed back to SetViewList (an empty list changes nothing).
std::vector<std::string> ShownLayerCodes(TObj* map);
void ShowLayerCodes(TObj* map, const std::vector<std::string>& codes);
