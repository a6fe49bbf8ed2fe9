// Object groups: the head lists its members in item 98 and carries bit 0x80, each
// member names its head in item 98 and carries bit 0x40. Group operations change
// objects in place and keep no undo record.

#include <cstdlib>
#include <sstream>

#include "editengine/recordsscope.h"
#include "editengine/tmapeditor.h"
#include "editengine/worktext.h"
#include "model/errortext.h"
#include "model/semantics.h"
#include "model/tmap.h"
#include "model/tplane.h"
#include "model/tvobj.h"

namespace {

// Creates, extends, shrinks and dissolves object groups, and hands the links of merged objects on
// to the result. Selections hold copies, so the operations look up the live object by number, edit
// its working text and flag bits together, and write it back through WriteWorking. A group is
// described twice, by the list in its head and by the number in each member, and both sides have
// to be kept in step. FindGroupHead is the way from a member's text to its head. The helpers at
// the top return null when a copy has no plane or no live object behind it.
TPlane* PlaneOf(const TObj* copy) { return copy ? dynamic_cast<TPlane*>(copy->Parent) : nullptr; }

bool IsGrouped(const TVObj& obj) { return (obj.LinkFlags & (kGroupHead | kGroupMember)) != 0; }

// The live (not deleted) object a selected copy stands for, in the copy's plane.
TVObj* LiveOf(const TObj* copy) {
    const auto* obj = dynamic_cast<const TVObj*>(copy);
    TPlane* plane = PlaneOf(copy);
    if (obj == nullptr || plane == nullptr) return nullptr;
    // The copy's own flags may be out of date, which is why callers test the live object again
    // after testing the copy.
    TVObj* live = plane->FindObjectByNumber(obj->Number);
    return live && !live->Deleted ? live : nullptr;
}

// The leading decimal of the first item 98's value.
int FirstGroupValue(const std::string& text) {
    std::string value;
    GetSemValue(text, kItemGroup, &value);
    // Reading stops at the first comma, so "15,18" gives 15. An empty value gives 0, which callers
    // reject as below 1.
    return int(std::strtol(value.c_str(), nullptr, 10));
}

// Writes a working text as the object's semantics; an empty text makes the object's
// semantics length 0 and rewrites its record.
int WriteWorking(TVObj* obj, const std::string& working) {
    std::string stored = StoredText(working);
    if (stored.empty()) {
        ClearSem(*obj);
        return obj->UpdateRecord();
    }
    const int r = obj->WriteSem(stored, int(stored.size()));
    return r < 0 ? r : 1;
}

// An object whose semantics hold neither item 91 nor item 18 has no dependents.
void ApplyLinkRule(TVObj* obj, const std::string& working) {
    // This only ever lowers the status. Setting it to '1' is left to the code that adds a
    // dependent.
    if (!HasItem(working, kItemParts) && !HasItem(working, kItemCaption)) obj->LinkStatus = '0';
}

// Takes an object out of its group: item 98 and bit 0x40 go.
int Release(TVObj* obj, std::string text, bool linkRule) {
    // The text is taken by value, so the caller's string still holds item 98 afterwards.
    // RemoveFromGroup uses that to find the head. The head bit is not touched here, and a caller
    // releasing a head clears it first.
    DeleteSemValue(kItemGroup, text);
    obj->LinkFlags &= uint8_t(~kGroupMember);
    if (linkRule) ApplyLinkRule(obj, text);
    return WriteWorking(obj, text);
}

// Numbers 4 and 7 give "4,7", and an empty list gives an empty string.
std::string JoinNumbers(const std::vector<int>& numbers) {
    std::string out;
    for (size_t i = 0; i < numbers.size(); ++i) {
        if (i) out += ',';
        out += std::to_string(numbers[i]);
    }
    return out;
}

}  // namespace

// Returning true does not promise a head: a number below 1 gives true with headNumber 0, so
// callers must still look the object up. The head's working text is appended to headText, which
// should therefore come in empty. When the named head does not exist, the result is false and
// headText receives the member's own text without item 98.
bool TMapEditor::FindGroupHead(TMap* map, std::string memberText, int& headNumber, std::string& headText) {
    headNumber = 0;
    const size_t p = memberText.rfind(kItemGroup);
    if (p == std::string::npos) return false;
    const int value = int(std::strtol(memberText.c_str() + p + 4, nullptr, 10));
    if (value < 1) return true;
    if (TVObj* head = map ? map->FindObjectByNumber(value) : nullptr) {
        headNumber = value;
        if (SemLengthOf(*head) > 0) headText += WorkingText(*head);
        return true;
    }
    DeleteSemValue(kItemGroup, memberText);
    headText += memberText;
    return false;
}

// The first selected object becomes the head and the rest its members. With 12, 15 and 18
// selected, 15 and 18 each get "98:12/" and the head lists 15 and 18. Entries that cannot join are
// skipped without an error as long as at least one other joins.
int TMapEditor::CreateGroup(const Selection& selection) {
    if (const int refused = RefuseReadOnly(selection)) return refused;
    if (selection.isEmpty()) return kErrNoObject;
    auto* first = dynamic_cast<TVObj*>(selection.front());
    if (first == nullptr) return kErrNoObject;
    if (IsGrouped(*first)) return kErrAlreadyGrouped;
    TPlane* plane = PlaneOf(first);
    if (plane == nullptr) return kErrNoIdentPlane;
    for (TObj* s : selection)
        if (s != nullptr && PlaneOf(s) != plane) return kErrDifferentPlanes;

    TVObj* head = LiveOf(first);
    if (head == nullptr) return kErrNoIdentPlane;
    RecordsScope files(MapOfPlane(plane));
    std::string headText = WorkingText(*head);
    // The bits were tested on the copy; this tests the live text, so an object that already
    // carries item 98 is refused as well.
    if (HasItem(headText, kItemGroup)) return kErrAlreadyGrouped;

    const std::string headItem = "98:" + std::to_string(head->Number) + "/";
    std::vector<int> members;
    for (int i = 1; i < selection.size(); ++i) {
        auto* s = dynamic_cast<TVObj*>(selection[i]);
        if (s == nullptr || IsGrouped(*s)) continue;
        TVObj* member = LiveOf(s);
        // An object selected twice is caught here: a repeat of the first is the head itself, and a
        // repeat of a member already carries the member bit.
        if (member == nullptr || member == head || IsGrouped(*member)) continue;
        std::string text = WorkingText(*member);
        // Any "98:" counts, even inside another item such as 198: the member's text
        // must stay readable by the head-finding rule.
        if (text.find("98:") != std::string::npos) continue;
        text += headItem;
        const uint8_t flags = member->LinkFlags;
        member->LinkFlags |= kGroupMember;
        const int r = WriteWorking(member, text);
        if (r < 0) {
            // The bit was set before the write, so a failed write has to put the old flags back,
            // or the object would look grouped.
            member->LinkFlags = flags;
            return r;
        }
        members.push_back(member->Number);
    }
    // The head has not been changed yet, so leaving here keeps it an ordinary object.
    if (members.empty()) return kErrAlreadyGrouped;

    SetSemIntList(headText, kItemGroup, members);
    head->LinkStatus = '1';
    head->LinkFlags |= kGroupHead;
    const int r = WriteWorking(head, headText);
    return r < 0 ? r : 1;
}

// The first entry of selection shows which group is meant and may be its head or a member; the
// objects in picked are the ones to add. Returns 1 when something joined and 0 when there was no
// group or nothing to add.
int TMapEditor::InsertIntoGroup(const Selection& selection, const Selection& picked) {
    if (const int refused = RefuseReadOnly(selection)) return refused;
    if (selection.isEmpty() || selection.front() == nullptr) return kErrNoObject;
    const auto* first = dynamic_cast<const TVObj*>(selection.front());
    TMap* map = MapOfPlane(PlaneOf(selection.front()));
    if (first == nullptr || map == nullptr) return kErrNoActivePlane;

    RecordsScope files(map);
    TVObj* group = map->FindObjectByNumber(first->Number);
    if (group == nullptr || SemLengthOf(*group) == 0) return 0;
    std::string groupText = WorkingText(*group);
    // Only the head keeps the member list, so from a member the work moves on to its head and the
    // head's text.
    if (group->LinkFlags & kGroupMember) {
        int n = 0;
        std::string headText;
        if (!FindGroupHead(map, groupText, n, headText)) return kErrOpenFile;
        TVObj* head = map->FindObjectByNumber(n);
        if (head == nullptr) return kErrNoObject;
        group = head;
        groupText = headText;
    } else if (!(group->LinkFlags & kGroupHead)) {
        // An ungrouped object names no group to join: writing a member list into it
        // would make a head without its bit.
        return 0;
    }

    std::vector<int> joined;
    for (TObj* p : picked) {
        auto* pc = dynamic_cast<TVObj*>(p);
        if (pc == nullptr || IsGrouped(*pc)) continue;
        if (PlaneOf(pc) == nullptr) return kErrNoIdentPlane;
        TVObj* obj = LiveOf(pc);
        if (obj == nullptr || obj == group) continue;
        std::string text = WorkingText(*obj);
        // The live text decides here, because the copy may have been taken before the object
        // joined a group. An object picked twice ends up here the second time, with a warning.
        if (HasItem(text, kItemGroup)) {
            if (notifier_) notifier_->Warning(QString(), QString::fromUtf8("Объект в группе"));
            continue;
        }
        obj->LinkFlags |= kGroupMember;
        AddSemValue(text, "98:", std::to_string(group->Number));
        const int r = WriteWorking(obj, text);
        if (r < 0) return r;
        joined.push_back(obj->Number);
    }
    if (joined.empty()) return 0;

    std::string value;
    // The old list is read before the item is deleted, then written back with the new numbers
    // behind it: "15,18" and a joined 21 become "15,18,21". The comma is added only when there was
    // an old list.
    GetSemValue(groupText, kItemGroup, &value);
    DeleteSemValue(kItemGroup, groupText);
    if (!value.empty()) value += ',';
    value += JoinNumbers(joined);
    AddSemValue(groupText, "98:", value);
    const int r = WriteWorking(group, groupText);
    if (r < 0) return r;
    group->ExtendBounds(TRectD(), true);
    return 1;
}

// Works on the first selected object only, and refuses a head, since taking it away would leave
// members naming an object without a list. The member is released first and the head's list is
// shortened after it.
int TMapEditor::RemoveFromGroup(const Selection& selection) {
    if (const int refused = RefuseReadOnly(selection)) return refused;
    if (selection.isEmpty() || selection.front() == nullptr) return kErrNoObject;
    TPlane* plane = PlaneOf(selection.front());
    if (plane == nullptr) return kErrNoActivePlane;
    TVObj* obj = LiveOf(selection.front());
    if (obj == nullptr || SemLengthOf(*obj) == 0) return kErrNoObject;
    if (obj->LinkFlags & kGroupHead) return kErrAlreadyGrouped;

    RecordsScope files(MapOfPlane(plane));
    const std::string text = WorkingText(*obj);
    int r = Release(obj, text, false);
    if (r < 0) return r;

    int n = 0;
    std::string headText;
    // The object is already out of its group, so a head that cannot be found leaves nothing more
    // to update and still counts as success.
    if (!FindGroupHead(MapOfPlane(plane), text, n, headText)) return 1;
    TVObj* head = plane->FindObjectByNumber(n);
    if (head == nullptr) return 1;

    std::string value;
    GetSemValue(headText, kItemGroup, &value);
    DeleteSemValue(kItemGroup, headText);
    if (value.empty()) return 1;

    const std::string self = std::to_string(obj->Number);
    std::vector<std::string> kept;
    std::stringstream parts(value);
    // Numbers are compared as text. Removing 18 from "15,18,21" keeps "15,21", and empty parts
    // between commas are dropped.
    for (std::string part; std::getline(parts, part, ',');)
        if (!part.empty() && part != self) kept.push_back(part);
    // With the last member gone the head stops being one. Its item 98 was already deleted above,
    // so only the bit remains to be cleared.
    if (kept.empty()) {
        head->LinkFlags &= uint8_t(~kGroupHead);
    } else {
        std::string list;
        for (size_t i = 0; i < kept.size(); ++i) list += (i ? "," : "") + kept[i];
        AppendSemValue("98:", list, headText);
    }
    // A working text shorter than two characters, such as a lone "/", has no items left, so the
    // semantics are cleared and the object has no dependents.
    if (headText.size() < 2) {
        head->LinkStatus = '0';
        ClearSem(*head);
        r = head->UpdateRecord();
    } else {
        ApplyLinkRule(head, headText);
        r = WriteWorking(head, headText);
    }
    return r < 0 ? r : 1;
}

// Any object of the group will do as the starting point. From a member the work moves to the head,
// which then releases every listed member that still names it. Returns 0 when the object belongs
// to no group.
int TMapEditor::Ungroup(const Selection& selection) {
    if (const int refused = RefuseReadOnly(selection)) return refused;
    if (selection.isEmpty() || selection.front() == nullptr) return kErrNoObject;
    TPlane* plane = PlaneOf(selection.front());
    if (plane == nullptr) return kErrNoIdentPlane;
    TVObj* obj = LiveOf(selection.front());
    if (obj == nullptr) return kErrNoIdentPlane;
    TMap* map = MapOfPlane(plane);
    RecordsScope files(map);
    std::string text = WorkingText(*obj);

    if (!HasItem(text, kItemGroup)) {
        // Both bits without item 98 contradict the text. Only the member bit is dropped here, and
        // the head bit stays.
        if ((obj->LinkFlags & (kGroupHead | kGroupMember)) == (kGroupHead | kGroupMember)) {
            obj->LinkFlags &= uint8_t(~kGroupMember);
            const int r = obj->UpdateRecord();
            if (r < 0) return r;
            return 1;
        }
        // An object in no group: there is nothing to dissolve, and the window must not
        // report that it did.
        return 0;
    }
    if (obj->LinkFlags & kGroupMember) {
        const int value = FirstGroupValue(text);
        if (value < 1) return kErrNoObject;
        TVObj* head = map ? map->FindObjectByNumber(value) : nullptr;
        // The named head is gone, so only this object can be freed; other members are not
        // reachable without the head's list.
        if (head == nullptr) {
            const int r = Release(obj, text, true);
            return r < 0 ? r : 1;
        }
        text = WorkingText(*head);
        obj = head;
    }
    if (obj->LinkFlags & kGroupHead) {
        std::vector<int> members;
        GetSemIntList(text, kItemGroup, members);
        const std::string self = std::to_string(obj->Number);
        // Members without semantics or without item 98 are passed over, so the loop can run again
        // after a failed write and skip those already released.
        for (int n : members) {
            TVObj* member = map ? map->FindObjectByNumber(n) : nullptr;
            if (member == nullptr || SemLengthOf(*member) == 0) continue;
            const std::string memberText = WorkingText(*member);
            if (!HasItem(memberText, kItemGroup)) continue;
            // A member that names another head stays in that group.
            std::string value;
            GetSemValue(memberText, kItemGroup, &value);
            if (std::strtol(value.c_str(), nullptr, 10) != obj->Number) continue;
            const int r = Release(member, memberText, true);
            if (r < 0) return r;
        }
        // The head is changed only after its members. If one of them fails to write, the head
        // still has its bit and list, and the group can still be found.
        obj->LinkFlags &= uint8_t(~kGroupHead);
    }
    const int r = Release(obj, text, true);
    return r < 0 ? r : 1;
}

// Replaces the list with clones of the whole group of its first entry, head first and then the
// members in list order. If head 12 lists 15 and 18, a list starting with 18 becomes 12, 15, 18.
// When the first entry is in no group, the list is emptied and the result is still 1.
int TMapEditor::ExpandToGroups(Selection& list) {
    auto* first = list.isEmpty() ? nullptr : dynamic_cast<TVObj*>(list.front());
    if (first == nullptr || !IsGrouped(*first) || SemLengthOf(*first) == 0 ||
        !HasItem(WorkingText(*first), kItemGroup)) {
        list.clear();
        return 1;
    }
    TMap* map = MapOfPlane(PlaneOf(first));
    if (map == nullptr) return kErrNoIdentPlane;
    // The pointer in first is read after this call, so the code depends on clear dropping the
    // pointers without deleting the objects.
    list.clear();

    const TVObj* head = first;
    std::string text = WorkingText(*first);
    if (first->LinkFlags & kGroupMember) {
        const int value = FirstGroupValue(text);
        if (value < 1) return kErrNoObject;
        TVObj* h = map->FindObjectByNumber(value);
        if (h == nullptr) return kErrNoObject;
        if (SemLengthOf(*h) == 0) return 1;
        head = h;
        text = WorkingText(*h);
    }
    list.push_back(head->Clone());
    std::vector<int> members;
    GetSemIntList(text, kItemGroup, members);
    for (int n : members) {
        TVObj* x = map->FindObjectByNumber(n);
        // Numbers whose object is missing, deleted or no longer carries item 98 are left out of
        // the result.
        if (x == nullptr || x->Deleted || SemLengthOf(*x) == 0 || !HasItem(WorkingText(*x), kItemGroup)) continue;
        list.push_back(x->Clone());
    }
    return 1;
}

// Makes merged the owner of the objects that first and second list in items 91 and 18. Each
// dependent is pointed at the new number, and the combined semantics are appended to text in
// stored form. The merged object must already have its number.
int TMapEditor::TransferLinks(TVObj* first, TVObj* second, TVObj* merged, std::string& text) {
    if (first == nullptr || merged == nullptr) return kErrNoObject;
    int32_t linkNumber = 0;
    char linkStatus = '0';
    int linkCount = 0;
    uint8_t flags = 0;
    // The link fields are gathered in locals and stored only on success, so an error return leaves
    // those fields of merged as they were.
    auto store = [&] {
        merged->LinkNumber = linkNumber;
        merged->LinkStatus = linkStatus;
        merged->Extra = int16_t(linkCount);
        merged->LinkFlags = flags;
    };
    if (SemLengthOf(*first) == 0) {
        store();
        return 1;
    }
    TMap* map = MapOfPlane(first->OwnerPlane());
    if (map == nullptr) return kErrNoIdentPlane;

    std::string mergedText = WorkingText(*first);
    struct Pass {
        const TVObj* source;
        const char* code;
    };
    // The order counts: mergedText starts as the text of first, so only the lists from second have
    // to be added to it.
    std::vector<Pass> passes = {{first, kItemParts}, {first, kItemCaption}};
    if (second != nullptr && SemLengthOf(*second) > 0) {
        passes.push_back({second, kItemParts});
        passes.push_back({second, kItemCaption});
    }
    for (const Pass& pass : passes) {
        const std::string sourceText = WorkingText(*pass.source);
        std::vector<int> list;
        GetSemIntList(sourceText, pass.code, list);
        if (list.empty()) continue;
        linkStatus = '1';
        linkCount += int(list.size());
        if (pass.code == kItemParts) {
            flags = uint8_t(flags + 8);
            linkNumber = list.front();
        } else {
            flags = uint8_t(flags + 1);
            // A part takes precedence over a caption as the link number, so a caption is used only
            // when nothing has been set yet.
            if (linkNumber == 0) linkNumber = list.front();
        }
        if (pass.source == second) {
            // The merged object lists the dependents of both sources: holes and
            // captions of the first stay listed beside those of the second.
            std::vector<int> both;
            GetSemIntList(mergedText, pass.code, both);
            both.insert(both.end(), list.begin(), list.end());
            // If first lists 5 and 6 and second lists 9, the merged text ends up with 5, 6 and 9
            // in that item.
            SetSemIntList(mergedText, pass.code, both);
        }
        const std::string sourceNumber = std::to_string(pass.source->Number);
        for (int n : list) {
            TVObj* x = map->FindObjectByNumber(n);
            if (x == nullptr) continue;
            const int32_t oldLink = x->LinkNumber;
            x->LinkNumber = merged->Number;
            int r = 1;
            if (SemLengthOf(*x) > 0) {
                std::string xText = WorkingText(*x);
                // The dependent names its owner under the same item code. With source 40 and
                // merged object 52, its value 40 becomes 52.
                ReplaceSemValue(xText, pass.code, sourceNumber, pass.code, std::to_string(merged->Number));
                std::string stored = StoredText(xText);
                r = x->WriteSem(stored, int(stored.size()));
            }
            // The link number lives in the record, which the semantics write leaves.
            if (r >= 0) r = x->UpdateRecord();
            if (r < 0) {
                // The old link number is put back in memory for the dependent whose write failed.
                x->LinkNumber = oldLink;
                return kErrReadFile;
            }
        }
    }
    store();
    text += StoredText(mergedText);
    return 1;
}
