/*
 * Lists the planes of a map, groups them by stored name into a tree of check boxes, and writes
 * visibility, deletion, the active mark and plane order back to the model. Init fills items_ from
 * the map and then nodes_ from items_, and the other methods work on those two. Clicks change the
 * tree alone, and the planes and objects follow when ApplyLayerVisibility runs. The items hold
 * plain pointers to planes the map owns, so the list has to be rebuilt or pruned when planes go.
 */
#include "inspect/layerlist.h"

#include <algorithm>
#include <unordered_set>

#include <QCoreApplication>

#include "inspect/layerclasses.h"
#include "model/cp1251.h"
#include "model/tf20map.h"
#include "model/tmap.h"
#include "model/tplane.h"
#include "model/treg.h"
#include "model/tvobj.h"

namespace {

// A fixed ASCII set instead of std::isspace, which must not be given the negative values that
// bytes above 127 have where char is signed.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Null for a null plane and for a parent that is no TMap, so callers test the result before using
// it.
TMap* MapOf(const TPlane* plane) { return plane ? dynamic_cast<TMap*>(plane->Parent) : nullptr; }

// The visible bytes of a plane's objects by their codes, one lookup per distinct code:
// the codes are interned, so equal codes share one text.
class CodeFilter {
public:
    explicit CodeFilter(const std::vector<std::string>& codes) : set_(codes.begin(), codes.end()) {}
    // The cache is keyed by the address of the string, not its text: a code must stay where it is
    // while the filter lives, or a later string at the same address would get the earlier answer.
    bool Holds(const std::string& code) {
        const auto found = cache_.find(&code);
        if (found != cache_.end()) return found->second;
        const bool in = set_.count(code) != 0;
        cache_.emplace(&code, in);
        return in;
    }

private:
    std::unordered_set<std::string> set_;
    std::unordered_map<const std::string*, bool> cache_;
};

// The label of a point, line or area kind; none for the other kinds.
int ShapeLabelOf(char kind) {
    switch (kind) {
    case '1':
    case 'U':
        return kLayerKindPoint;
    case '2':
        return kLayerKindLine;
    case '3':
        return kLayerKindArea;
    default:
        return kLayerKindNone;
    }
}

}  // namespace

// Decides which child a layer item gets. Kinds 4, 5 and 6 are told apart by the class code alone,
// so kind '4' with code 92000000 gives the quality child, and with a code outside the three gives
// none.
int KindLabelOf(char kind, const std::string& code) {
    switch (kind) {
    case '4':
    case '5':
    case '6':
        if (code == "91000000") return kLayerKindNames;
        if (code == "92000000") return kLayerKindQuality;
        if (code == "93000000") return kLayerKindComments;
        return kLayerKindNone;
    default:
        return ShapeLabelOf(kind);
    }
}

// Apply goes by the kind character and never looks at the code, unlike KindLabelOf. Kind 'W'
// creates no child of its own but follows the area box when another object has created one.
int ApplyLabelOf(char kind) {
    switch (kind) {
    case 'W':
        return kLayerKindArea;
    case '4':
        return kLayerKindNames;
    case '5':
        return kLayerKindQuality;
    case '6':
        return kLayerKindComments;
    default:
        return ShapeLabelOf(kind);
    }
}

const std::array<QString, kLayerKindCount>& KindLabels() {
    // Built at the first call and kept: a translator has to be installed before that, and a later
    // change of language does not reach these texts.
    static const std::array<QString, kLayerKindCount> labels = {
        QCoreApplication::translate("DialogLayer", "Дискретный"),
        QCoreApplication::translate("DialogLayer", "Линейный"),
        QCoreApplication::translate("DialogLayer", "Площадной"),
        QCoreApplication::translate("DialogLayer", "Собственные названия"),
        QCoreApplication::translate("DialogLayer", "Качеств. характеристики"),
        QCoreApplication::translate("DialogLayer", "Пояснительные"),
    };
    return labels;
}

std::string SimplifiedName(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    bool pendingBlank = false;
    for (char c : text) {
        if (IsSpace(c)) {
            // A blank is only remembered here and written before the next visible byte. Leading
            // space is dropped because out is still empty, trailing space because no byte follows:
            // "  a \t b " gives "a b".
            pendingBlank = !out.empty();
            continue;
        }
        if (pendingBlank) out += ' ';
        pendingBlank = false;
        out += c;
    }
    return out;
}

int TLayerNode::KindIndex(int label) const {
    for (size_t i = 0; i < kinds.size(); ++i)
        if (kinds[i].label == label) return int(i);
    return -1;
}

// Planes are left alone, since the list does not own them.
void TLayerList::Reset() {
    items_.clear();
    nodes_.clear();
    nodeByName_.clear();
    activeNode_ = -1;
}

void TLayerList::Append(TObj* map) {
    auto* container = dynamic_cast<CObjContainer*>(map);
    if (!container) return;
    // Null entries and children that are no planes are passed over, so an index in items_ need not
    // be the plane's index in its map.
    for (int i = 0; i < container->Size(); ++i) {
        auto* plane = dynamic_cast<TPlane*>(container->At(i));
        if (!plane) continue;
        TLayerItem item;
        item.code = plane->GetCode();
        item.name = plane->GetName();
        item.shown = plane->Visible == 1;
        item.active = plane->IsActive();
        item.order = plane->Order;
        item.plane = plane;
        items_.push_back(std::move(item));
    }
}

bool TLayerList::Init(TObj* map) {
    // Done before the null test, so a failed Init also leaves no pointers to the planes of an
    // earlier map.
    Reset();
    if (!map) return false;
    if (map->Type == kObjVectorMap || map->Type == kObjUserMap) {
        Append(map);
    } else if (map->Type == kObjRegion) {
        auto* region = static_cast<CObjContainer*>(map);
        for (int i = 0; i < region->Size(); ++i) {
            TObj* sheet = region->At(i);
            // A null sheet ends the walk; the sheets before it stay listed.
            if (!sheet) break;
            Append(sheet);
        }
    }
    // For other node types nothing was appended, so the tree stays empty and the result is still
    // true.
    FillTree();
    return true;
}

int TLayerList::NodeOf(const std::string& name) const {
    const auto found = nodeByName_.find(name);
    return found == nodeByName_.end() ? -1 : found->second;
}

// Merges the planes into nodes by exact stored name, so a layer present in three sheets of a
// region becomes one node. Text and tip come from the first plane of the name, the check state
// from the last one listed.
void TLayerList::FillTree() {
    for (const TLayerItem& e : items_) {
        if (!e.plane) continue;
        int index = NodeOf(e.name);
        if (index < 0) {
            TLayerNode node;
            node.name = e.name;
            node.text = SimplifiedName(e.name);
            node.tip = SimplifiedName(e.code);
            index = int(nodes_.size());
            nodes_.push_back(std::move(node));
            nodeByName_.emplace(e.name, index);
        }
        TLayerNode& node = nodes_[size_t(index)];
        node.checked = e.shown;
        if (e.active) {
            node.active = true;
            activeNode_ = index;
        }
        // Indexed by label, so each label in node.kinds must lie in 0 to 5. Starting from the
        // kinds already there prevents duplicates across sheets and repeated calls: a node with
        // two kinds has four missing, and the object scan stops as soon as those are found.
        bool have[kLayerKindCount] = {};
        int missing = kLayerKindCount;
        for (const TKindNode& k : node.kinds) {
            have[k.label] = true;
            --missing;
        }
        const TPlane& plane = *e.plane;
        for (int i = 0; i < plane.Size() && missing > 0; ++i) {
            const auto* obj = dynamic_cast<const TVObj*>(plane.At(i));
            if (!obj) continue;
            const int label = KindLabelOf(obj->Kind, obj->Code);
            if (label == kLayerKindNone || have[label]) continue;
            have[label] = true;
            --missing;
            // A new kind starts with the layer's state, not with the visible byte of the object
            // that brought it in.
            node.kinds.push_back({label, node.checked});
        }
    }
}

void TLayerList::ItemClicked(int node, int kind, bool checked) {
    if (node < 0 || node >= int(nodes_.size())) return;
    TLayerNode& n = nodes_[size_t(node)];
    // A negative kind means the layer item itself was clicked.
    if (kind < 0) {
        n.checked = checked;
        for (TKindNode& k : n.kinds) k.checked = checked;
        return;
    }
    if (kind >= int(n.kinds.size())) return;
    n.kinds[size_t(kind)].checked = checked;
    // The layer box is the OR of its kinds: with two kinds of which one is checked, unchecking
    // that one unchecks the layer too, and checking either brings it back.
    bool anyChecked = false;
    for (const TKindNode& k : n.kinds) anyChecked = anyChecked || k.checked;
    n.checked = anyChecked;
}

void TLayerList::SetAllChecks(bool checked) {
    for (TLayerNode& n : nodes_) {
        n.checked = checked;
        for (TKindNode& k : n.kinds) k.checked = checked;
    }
}

void TLayerList::ApplyLayerVisibility() {
    for (const TLayerNode& node : nodes_) ApplyLayerVisibility(node);
}

// Reaches every listed plane with the node's exact stored name, in all sheets. The plane's byte
// and its objects' bytes are set separately.
void TLayerList::ApplyLayerVisibility(const TLayerNode& node) {
    // The child of each apply label, by the kind character of the objects.
    int childOf[kLayerKindCount];
    for (int label = 0; label < kLayerKindCount; ++label) childOf[label] = node.KindIndex(label);
    for (const TLayerItem& e : items_) {
        if (!e.plane || e.name != node.name) continue;
        TPlane& plane = *e.plane;
        plane.Visible = node.checked ? 1 : 0;
        for (int i = 0; i < plane.Size(); ++i) {
            auto* obj = dynamic_cast<TVObj*>(plane.At(i));
            if (!obj) continue;
            const int label = ApplyLabelOf(obj->Kind);
            // Objects whose label has no child in the tree keep their visible byte, as no box
            // speaks for them.
            if (label == kLayerKindNone || childOf[label] < 0) continue;
            obj->Visible = node.kinds[size_t(childOf[label])].checked ? 1 : 0;
        }
    }
}

int TLayerList::GetViewList(std::vector<std::string>& codes) const {
    std::unordered_set<const std::string*> seen;
    for (const TLayerItem& e : items_) {
        // A hidden plane contributes neither its own code nor those of its objects, even where
        // their own bytes are 1.
        if (!e.plane || e.plane->Visible != 1) continue;
        codes.push_back(e.plane->GetCode());
        for (int i = 0; i < e.plane->Size(); ++i) {
            const auto* obj = dynamic_cast<const TVObj*>(e.plane->At(i));
            if (!obj || obj->Visible != 1) continue;
            const std::string& code = obj->Code;
            // The address check only saves pushing an interned code again for each object. The
            // sort and unique below settle what it cannot see: plane codes, and codes the caller's
            // vector already held.
            if (seen.insert(&code).second) codes.push_back(code);
        }
    }
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    return int(codes.size());
}

// Each object is judged by its own code, whatever its plane's result: an object code listed
// because of one layer also shows such objects in a layer that is itself hidden. The tree's boxes
// are not touched; FillTree carries e.shown into the layer items.
void TLayerList::SetViewList(const std::vector<std::string>& codes) {
    if (items_.empty() || codes.empty()) return;
    CodeFilter filter(codes);
    for (TLayerItem& e : items_) {
        if (!e.plane) continue;
        const bool shown = filter.Holds(e.plane->Code);
        e.plane->Visible = shown ? 1 : 0;
        e.shown = shown;
        for (int i = 0; i < e.plane->Size(); ++i) {
            auto* obj = dynamic_cast<TVObj*>(e.plane->At(i));
            if (obj) obj->Visible = filter.Holds(obj->Code) ? 1 : 0;
        }
    }
}

std::vector<TObjectRow> TLayerList::ObjectRows(const std::string& layerName, bool layerChecked,
                                               const TLayerClassNames& classes) const {
    const std::string wanted = SimplifiedName(layerName);
    std::string layerCode;
    std::vector<std::string> work;
    for (const TLayerItem& e : items_) {
        if (!e.plane || SimplifiedName(e.name) != wanted) continue;
        layerCode = e.code;
        for (int i = 0; i < e.plane->Size(); ++i) {
            const auto* obj = dynamic_cast<const TVObj*>(e.plane->At(i));
            if (!obj || obj->Deleted) continue;
            // The visible byte is appended as a last character so that one sort groups by code and
            // state. Two shown objects and one hidden of code X give "X1", "X1", "X0", which
            // become the rows X0 and X1.
            work.push_back(obj->Code + (obj->Visible == 1 ? '1' : '0'));
        }
    }
    std::sort(work.begin(), work.end());
    work.erase(std::unique(work.begin(), work.end()), work.end());
    std::vector<TObjectRow> rows;
    rows.reserve(work.size());
    for (const std::string& w : work) {
        TObjectRow row;
        // Cuts off the state character again; the classifier is asked with the stored code, while
        // the row shows the simplified one.
        const std::string code = w.substr(0, w.size() - 1);
        row.code = SimplifiedName(code);
        row.layerCode = layerCode;
        row.checked = layerChecked && w.back() == '1';
        row.name = classes.DisplayName(QString::fromStdString(code));
        rows.push_back(std::move(row));
    }
    return rows;
}

void TLayerList::ApplyObjectVisibility(const std::string& layerCode, const std::string& classCode, bool shown) {
    for (const TLayerItem& e : items_) {
        if (!e.plane || e.code != layerCode) continue;
        for (int i = 0; i < e.plane->Size(); ++i) {
            auto* obj = dynamic_cast<TVObj*>(e.plane->At(i));
            if (obj && obj->Code == classCode) obj->Visible = shown ? 1 : 0;
        }
    }
}

std::vector<TPlane*> TLayerList::PlanesNamed(const std::string& name) const {
    std::vector<TPlane*> planes;
    for (const TLayerItem& e : items_)
        if (e.plane && e.name == name) planes.push_back(e.plane);
    return planes;
}

// Only planes whose map is a TF20Map can refuse; planes of other maps count as writable here.
int TLayerList::LayerWriteRefusal(const std::string& name) const {
    for (TPlane* plane : PlanesNamed(name))
        if (const auto* file = dynamic_cast<const TF20Map*>(MapOf(plane)))
            if (const int refused = file->WriteRefusal()) return refused;
    return 0;
}

int TLayerList::DeleteLayer(const std::string& name) {
    // A map that takes no write would lose the layer in memory alone: it would come back
    // with the map, or another window's edit would be undone by a later write.
    if (const int refused = LayerWriteRefusal(name)) return refused;
    // PlanesNamed returns a vector of its own, so removing planes from their maps does not disturb
    // this loop.
    for (TPlane* plane : PlanesNamed(name)) {
        TMap* map = MapOf(plane);
        if (!map) continue;
        // The plane itself, also when an earlier plane of the map carries the same name.
        const int index = map->IndexOf(plane);
        if (index < 0) continue;
        // The records are marked while the plane is still in its map; after Remove the pointer
        // must not be used.
        plane->DeleteObjectsInFile();
        map->Remove(index, true);
    }
    // The items still point to the removed planes, so the whole list goes, other layers included,
    // until the next Init.
    Reset();
    return 1;
}

void TLayerList::ClearLayer(const std::string& name) {
    for (TPlane* plane : PlanesNamed(name)) plane->Clear();
}

// With A marked, choosing B clears A and marks B; choosing A clears it and marks nothing.
void TLayerList::ToggleActive(const std::string& name, const std::string& old) {
    // The sheets of a region may each come with a layer of their own marked active: every
    // marked layer loses the mark, so that one layer at most is marked afterwards.
    // Choosing a marked layer leaves none marked.
    bool chosenWasActive = !old.empty() && name == old;
    for (const TLayerItem& e : items_) {
        if (!e.plane || !e.plane->IsActive()) continue;
        // Noted before the mark is cleared, because afterwards the loop could not tell that the
        // chosen layer had it.
        if (e.name == name) chosenWasActive = true;
        e.plane->SetActive(false);
    }
    if (!old.empty())
        for (TPlane* plane : PlanesNamed(old)) plane->SetActive(false);
    if (!chosenWasActive)
        for (TPlane* plane : PlanesNamed(name)) plane->SetActive(true);
}

// Moves the layer's plane in each sheet by itself, with an index looked up afresh. The list keeps
// its former order until it is rebuilt.
void TLayerList::MoveLayer(const std::string& name, bool down) {
    for (TPlane* plane : PlanesNamed(name)) {
        TMap* map = MapOf(plane);
        if (!map) continue;
        const int index = map->IndexOf(plane);
        if (index >= 0) map->MovePlane(index, down);
    }
}

// Must run while the planes still exist, since the test reads their Parent. A plane goes when its
// owner is the map, or when its owner is a sheet of the region being removed.
bool TLayerList::RemoveMapEntries(const TObj* map) {
    if (!map) return false;
    const size_t before = items_.size();
    items_.erase(std::remove_if(items_.begin(), items_.end(),
                                [map](const TLayerItem& e) {
                                    const TObj* owner = e.plane ? e.plane->Parent : nullptr;
                                    return !e.plane || owner == map || (owner && owner->Parent == map);
                                }),
                 items_.end());
    if (items_.size() == before) return false;
    // The nodes are built anew because a name may have lost all its planes. Their boxes start from
    // the items' shown flags, so clicks not yet applied are lost.
    nodes_.clear();
    nodeByName_.clear();
    activeNode_ = -1;
    FillTree();
    return true;
}

// A temporary list is enough, as it owns no planes; without a map the result is empty.
std::vector<std::string> ShownLayerCodes(TObj* map) {
    TLayerList list;
    std::vector<std::string> codes;
    if (list.Init(map)) list.GetViewList(codes);
    return codes;
}

void ShowLayerCodes(TObj* map, const std::vector<std::string>& codes) {
    TLayerList list;
    if (list.Init(map)) list.SetViewList(codes);
}
