// Random sequences of moves, rotations, group operations and undos, with a fixed rng
// start, against a reference model of the live numbers and links. The same sequence
// runs on the file-backed and on the memory-only map; after every step the live
// objects, their group bits, link flags and the items 91, 18 and 98 must equal the
// model, the sheet read again must equal memory, and both maps must agree.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <sstream>

#include "editengine/mapfixture.h"
#include "editengine/tmapeditor.h"
#include "editengine/worktext.h"
#include "model/errortext.h"
#include "model/semantics.h"
#include "model/tplane.h"
#include "model/tvobj.h"

namespace test_editsequences_cases {

using namespace edittest;

namespace {

using List = std::vector<int>;

// One object as the model sees it: which of the items 91, 18 and 98 it has, the numbers they list,
// its group bits and its link status. Deleted objects stay in the model with live unset, so that
// an undo can revive them.
struct RefObj {
    std::string plane;
    bool live = true;
    bool other = false;   // items besides 91, 18 and 98
    bool has198 = false;  // "98:" inside another item
    bool hasParts = false, hasCaption = false, hasGroup = false;
    List parts, caption, group;
    int bits = 0;
    char status = '0';

    // The index follows the order of codes in the RefModel constructor: 0 is item 91, 1 is item 18
    // and 2 is item 98.
    List& Of(int code) { return code == 0 ? parts : code == 1 ? caption : group; }
    bool& Has(int code) { return code == 0 ? hasParts : code == 1 ? hasCaption : hasGroup; }
    // Goes by the items present, not by their lists: an item 98 with no numbers still counts.
    bool Empty() const { return !other && !hasParts && !hasCaption && !hasGroup; }
};

std::string Join(const List& l) {
    std::string out;
    for (size_t i = 0; i < l.size(); ++i) out += (i ? "," : "") + std::to_string(l[i]);
    return out;
}

// The model: what the engine is expected to do, written from the rules, not the code.
class RefModel {
public:
    // Only the starting state is read from the map; from then on the model changes by its own
    // rules alone.
    explicit RefModel(const TMap& map, int last) : last_(last) {
        for (int i = 0; i < map.Count; ++i) {
            auto* plane = dynamic_cast<TPlane*>(map.At(i));
            for (int k = 0; plane && k < plane->Count; ++k) {
                auto* o = dynamic_cast<TVObj*>(plane->At(k));
                if (o == nullptr || o->Number <= 0) continue;
                RefObj r;
                r.plane = plane->Code;
                r.live = !o->Deleted;
                const std::string text = WorkingText(*o);
                const char* codes[] = {"/91:", "/18:", "/98:"};
                std::string rest = text;
                for (int c = 0; c < 3; ++c) {
                    r.Has(c) = text.find(codes[c]) != std::string::npos;
                    if (r.Has(c)) GetSemIntList(text, codes[c], r.Of(c));
                    DeleteSemValue(codes[c], rest);
                }
                // A single character left after the three items are taken out, such as the bare
                // leading slash, is no item.
                r.other = rest.size() > 1;
                r.has198 = text.find("198:") != std::string::npos;
                r.bits = o->LinkFlags & (kGroupHead | kGroupMember);
                r.status = o->LinkStatus;
                objs_[o->Number] = r;
            }
        }
    }

    std::vector<int> Live() const {
        std::vector<int> out;
        for (const auto& [n, o] : objs_)
            if (o.live) out.push_back(n);
        return out;
    }
    const RefObj& At(int n) const { return objs_.at(n); }
    bool Exists(int n) const { return objs_.count(n) != 0; }

    // Must match RenderEngine character for character, as the test compares the two texts.
    std::string Render() const {
        std::ostringstream out;
        for (const auto& [n, o] : objs_) {
            if (!o.live) continue;
            out << n << " g" << o.bits << " l" << o.status << " ";
            if (o.hasParts) out << "91:" << Join(o.parts) << "/";
            if (o.hasCaption) out << "18:" << Join(o.caption) << "/";
            if (o.hasGroup) out << "98:" << Join(o.group) << "/";
            out << "\n";
        }
        return out.str();
    }

    // The object is replaced by a copy under a new number, and its live dependants likewise. A
    // member hands over to its head, so the whole group goes: with head 11, members 12 and 15 and
    // last_ at 16, moving 12 makes 17 from 11, 18 from 12 and 19 from 15, and the copied members
    // name 17 as their head.
    int Move(int x, bool rotate) {
        RefObj* o = &objs_[x];
        if (!o->live) return 1;
        // Nothing changes in the model then: the number stays and no undo entry is made. A
        // rotation does not take this way out.
        if (!rotate && o->status == '0' && o->hasCaption) return 1;  // a caption moves in place
        if ((o->bits & kGroupMember) && o->hasGroup) {
            const int head = o->group.empty() ? 0 : o->group.front();
            if (head < 1) return kErrNoObject;
            // With the head unknown a rotation is refused, while a move carries on with the member
            // alone.
            if (!Exists(head)) {
                if (rotate) return kErrNoObject;
            } else {
                if (!objs_[head].live) return 1;
                x = head;
                o = &objs_[x];
            }
        }
        // Only a move raises the status; a rotated head with status '0' is copied alone and its
        // members stay behind.
        if (!rotate && (o->bits & kGroupHead) && o->status == '0') o->status = '1';
        const int copy = ++last_;
        RefObj fresh = *o;
        if (o->status != '0') {
            for (int c = 0; c < 3; ++c) {
                List made;
                // The original keeps its old lists, since an undo needs the old numbers. The
                // pointer o and the list being walked survive the insertions below, as std::map
                // does not move its elements.
                for (int n : o->Of(c)) {
                    if (!Exists(n) || !objs_[n].live) continue;
                    const int nc = ++last_;
                    RefObj dep = objs_[n];
                    // The back link is renumbered only when it names x and nothing else; 11
                    // becomes 17 in the example above.
                    if (dep.Has(c) && dep.Of(c) == List{x}) dep.Of(c) = List{copy};
                    dep.live = true;
                    objs_[n].live = false;
                    objs_[nc] = dep;
                    made.push_back(nc);
                }
                // With no live dependant the copy keeps the old list it took over from the
                // original.
                if (!made.empty()) {
                    fresh.Of(c) = made;
                    fresh.Has(c) = true;
                }
            }
        }
        objs_[x].live = false;
        fresh.live = true;
        objs_[copy] = fresh;
        journal_.push_back({x, copy});
        return 1;
    }

    // Here a becomes the head and b the member. All refusals come before the first change, so a
    // refused pair stays as it was.
    int CreateGroup(int a, int b) {
        RefObj& h = objs_[a];
        if (h.bits) return kErrAlreadyGrouped;
        if (h.hasGroup) return kErrAlreadyGrouped;
        RefObj& m = objs_[b];
        if (m.bits || b == a || m.hasGroup || m.has198) return kErrAlreadyGrouped;
        m.group = {a};
        m.hasGroup = true;
        m.bits |= kGroupMember;
        h.group = {b};
        h.hasGroup = true;
        // With the status left at '0', a rotation and Otkat would not follow the head's list.
        h.status = '1';
        h.bits |= kGroupHead;
        return 1;
    }

    int Ungroup(int x) {
        RefObj* s = &objs_[x];
        if (!s->hasGroup) {
            // Without an item 98 only an object with both bits changes: it drops the member bit.
            if (s->bits != (kGroupHead | kGroupMember)) return 0;
            s->bits = kGroupHead;
            return 1;
        }
        if (s->bits & kGroupMember) {
            const int v = s->group.empty() ? 0 : s->group.front();
            if (v < 1) return kErrNoObject;
            if (!Exists(v)) {
                Release(*s, true);
                return 1;
            }
            x = v;
            s = &objs_[x];
        }
        if (s->bits & kGroupHead) {
            // Runs over a copy, because Release clears the list of the object it is given. Members
            // whose own list starts with another head are passed over.
            for (int n : List(s->group)) {
                if (!Exists(n)) continue;
                RefObj& m = objs_[n];
                if (m.Empty() || !m.hasGroup) continue;
                if ((m.group.empty() ? 0 : m.group.front()) != x) continue;
                Release(m, true);
            }
            s->bits &= ~kGroupHead;
        }
        Release(*s, true);
        return 1;
    }

    int RemoveFromGroup(int x) {
        RefObj& s = objs_[x];
        if (s.Empty()) return kErrNoObject;
        if (s.bits & kGroupHead) return kErrAlreadyGrouped;
        const bool hadGroup = s.hasGroup;
        const int v = s.group.empty() ? 0 : s.group.front();
        Release(s, false);
        if (!hadGroup || v < 1 || !Exists(v) || objs_[v].plane != s.plane) return 1;
        RefObj& h = objs_[v];
        if (!h.hasGroup) return 1;
        List kept;
        for (int n : h.group)
            if (n != x) kept.push_back(n);
        h.hasGroup = !kept.empty();
        h.group = kept;
        if (kept.empty()) h.bits &= ~kGroupHead;
        // The status drops even while members remain, when no item 91 or 18 is left: with 12 gone
        // from {12, 15}, 15 stays in the list, but a rotation of the head no longer takes it
        // along.
        if (h.Empty() || (!h.hasParts && !h.hasCaption)) h.status = '0';
        return 1;
    }

    // Takes back the newest journal_ entry; grouping steps leave none. The original's dependants
    // are revived first and the copy's deleted second, so a number in both lists ends up deleted.
    int Otkat() {
        if (journal_.empty()) return 0;
        const auto [first, third] = journal_.back();
        journal_.pop_back();
        RefObj& f = objs_[first];
        f.live = true;
        if (f.status != '0' && !f.Empty()) Mark(f, true);
        RefObj& t = objs_[third];
        t.live = false;
        if (t.status != '0') Mark(t, false);
        return 1;
    }

private:
    // Ungroup passes linkRule as true and so lets the status fall to '0'; an object leaving a
    // group on its own keeps its status.
    void Release(RefObj& o, bool linkRule) {
        o.hasGroup = false;
        o.group.clear();
        o.bits &= ~kGroupMember;
        if (linkRule && !o.hasParts && !o.hasCaption) o.status = '0';
    }
    void Mark(RefObj& o, bool live) {
        for (int c = 0; c < 3; ++c)
            for (int n : o.Of(c))
                if (Exists(n)) objs_[n].live = live;
    }

    std::map<int, RefObj> objs_;
    std::vector<std::pair<int, int>> journal_;
    int last_;
};

std::string RenderEngine(const TMap& map) {
    std::ostringstream out;
    for (const auto& [n, s] : StateOf(map)) out << n << " g" << s.groupBits << " l" << s.linkStatus << " " << s.links << "\n";
    return out.str();
}

// The fixture is declared before the engine, so the map outlives the engine that works on it.
struct Runner {
    explicit Runner(Storage storage) : f(storage, "edit_seq"), engine(&Store()) {}
    MapFixture f;
    TMapEditor engine;

    int Apply(int op, int a, int b, double px, double py, double angle) {
        Selection sel;
        switch (op) {
            case 0: {
                f.Select(sel, {a});
                const QPointF p = f.Scene(kX0 + 5000, kY0 + 5000);
                return engine.MoveObjs(sel.items, {p, p + QPointF(px, py)});
            }
            case 1:
                f.Select(sel, {a});
                return engine.RotateObjs(sel.items, f.Scene(kX0 + 5000, kY0 + 5000), angle);
            case 2:
                // The object a comes first and so becomes the head, as in the model.
                f.Select(sel, {a, b});
                return engine.CreateGroup(sel.items);
            case 3:
                f.Select(sel, {a});
                return engine.Ungroup(sel.items);
            case 4:
                f.Select(sel, {a});
                return engine.RemoveFromGroup(sel.items);
            default:
                return engine.Otkat(&f.Map());
        }
    }
};

}  // namespace

TEST(EditSequences, RandomSequencesFollowTheModel) {
    std::map<int, int> done;  // successful steps per operation
    for (unsigned start = 1; start <= 10; ++start) {
        SCOPED_TRACE(testing::Message() << "rng start " << start);
        std::mt19937 rng(start);
        Runner file(Storage::File), mem(Storage::Memory);
        RefModel model(file.f.Map(), file.f.Map().LastNumber);
        // Shows that both sides read the sheet alike before any step is taken.
        ASSERT_EQ(model.Render(), RenderEngine(file.f.Map()));

        for (int step = 0; step < 60; ++step) {
            // The weights add up to 11, so a move is drawn 3 times in 11. The index drawn is the
            // operation code that Apply and the switch below share.
            const std::vector<int> live = model.Live();
            // Weighted: moves, rotations, grouping, ungrouping, leaving a group, undo.
            const int op = std::discrete_distribution<int>({3, 1, 2, 1, 2, 2})(rng);
            // Most picks come from the plane that holds the group.
            std::vector<int> pool;
            for (int n : live)
                if (model.At(n).plane == "30000000") pool.push_back(n);
            // Draws of 0 to 3 out of 0 to 9 widen the choice to the whole sheet, about four steps
            // in ten.
            if (pool.empty() || std::uniform_int_distribution<int>(0, 9)(rng) < 4) pool = live;
            const int a = pool[std::uniform_int_distribution<size_t>(0, pool.size() - 1)(rng)];
            // The second object of a group comes from the first one's plane.
            std::vector<int> samePlane;
            for (int n : live)
                if (n != a && model.At(n).plane == model.At(a).plane) samePlane.push_back(n);
            const int b = samePlane.empty() ? a
                                            : samePlane[std::uniform_int_distribution<size_t>(0, samePlane.size() - 1)(rng)];
            const double px = std::uniform_int_distribution<int>(-20, 20)(rng);
            const double py = std::uniform_int_distribution<int>(-20, 20)(rng);
            const double angle = std::uniform_real_distribution<double>(-3.0, 3.0)(rng);
            std::ostringstream what;
            what << "step " << step << " op " << op << " on " << a << "," << b;
            SCOPED_TRACE(what.str());

            int expected = 0;
            switch (op) {
                case 0: expected = model.Move(a, false); break;
                case 1: expected = model.Move(a, true); break;
                case 2: expected = samePlane.empty() ? kErrAlreadyGrouped : model.CreateGroup(a, b); break;
                case 3: expected = model.Ungroup(a); break;
                case 4: expected = model.RemoveFromGroup(a); break;
                default: expected = model.Otkat(); break;
            }
            const int got = file.Apply(op, a, b, px, py, angle);
            EXPECT_EQ(got, expected);
            if (got > 0) ++done[op];
            EXPECT_EQ(mem.Apply(op, a, b, px, py, angle), got);
            // A difference ends the test here, since the later steps build on this state.
            ASSERT_EQ(RenderEngine(file.f.Map()), model.Render());
            ASSERT_EQ(StateOf(mem.f.Map()), StateOf(file.f.Map())) << Describe(StateOf(mem.f.Map()));
            ASSERT_TRUE(file.f.FilesMatchMemory());
        }
    }
    // Every kind of step was really taken.
    for (int op = 0; op < 6; ++op) EXPECT_GT(done[op], 5) << "operation " << op;
}

}  // namespace test_editsequences_cases
