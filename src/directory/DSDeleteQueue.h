// The removals of one deletion, in the order they are sent and their lines written: each in
// one stage, with a count per stage that only TDeleteQueue::Move changes, so the counts are
// always those of the items. Private to the deletion (DSDeleteSubtree.cpp and its parts).

#pragma once

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "D_NW.h"

// Where one removal is on its way to its line.
enum class TStage : uint8_t {
    Held,      // kept in the undo file, not yet synced nor sent
    Syncing,   // handed to the undo file's sync, not yet known synced
    Ready,     // nothing more to wait for: sent once the window has room
    InFlight,  // sent, its answer not yet taken
    Answered,  // its line is known: answered, refused at once, planned, or a walk's failure
};

// One removal, or one whose line is known at once, waiting for its line.
class TPending {
public:
    TStage Stage() const { return stage; }

    uint64_t ticket = 0;
    TDeleteStep step = TDeleteStep::Leaf;
    // A level of a walk that ended on a failed call, told in its place among the lines.
    bool walkFailure = false;
    TNWCode code = 0;
    std::string label;
    std::string container;  // the walk's name of its container, shown after the label
    std::string entry;      // as kept in the undo file
    std::string message;    // what a server said about the failure
    // Until sent: how to send it. The walk's context of a level may be gone by then, so an
    // object of the walk is sent by its full name through the deletion's own context.
    TContextHandle context = 0;
    std::string name;
    uint64_t object = 0;  // the tree's mark of the object read, which spares it the name
    // Where its entry lies in the undo file, when it was kept: from `kept` up to `keptEnd`.
    off_t kept = -1;
    off_t keptEnd = -1;

private:
    friend class TDeleteQueue;
    TStage stage = TStage::Answered;
};

// The sent and the answered first, then the ready, the syncing and the held, in the order
// they were kept; answered ones known at once lie among them in their place.
class TDeleteQueue {
public:
    size_t Count(TStage stage) const { return counts[static_cast<size_t>(stage)]; }
    size_t Size() const { return items.size(); }
    TPending& operator[](size_t at) { return items[at]; }
    const TPending& operator[](size_t at) const { return items[at]; }
    auto begin() { return items.begin(); }
    auto end() { return items.end(); }

    // Where the first item not yet sent lies: those before it count against the window.
    size_t SendFrom() const { return sendFrom; }
    // The item at SendFrom(), which is then passed.
    TPending& PassNext() { return items[sendFrom++]; }
    // Lines written, and times items were taken out unwritten: together they say where an
    // item looked at before is now.
    uint64_t Written() const { return written; }
    uint64_t Dropped() const { return dropped; }

    // An item for the next object, made of one written before where there is one: a deletion
    // makes one per object, and its strings keep the room they had.
    TPending NewItem();
    void Add(TPending item, TStage stage);
    // The one way an item changes stage.
    void Move(TPending& item, TStage to);
    // Moves the first `most` items in stage `from` not yet sent to `to`.
    void MoveFirst(TStage from, TStage to, size_t most);
    // Whether the head's line is due; Retire takes it out once written, kept as a spare while
    // fewer than `spares` are.
    bool HeadAnswered() const { return !items.empty() && items.front().stage == TStage::Answered; }
    TPending& Head() { return items.front(); }
    void Retire(size_t spares);
    // Takes out, unwritten, every item in one of `stages`: true when there was one.
    bool Drop(std::initializer_list<TStage> stages);

private:
    std::deque<TPending> items;
    std::array<size_t, static_cast<size_t>(TStage::Answered) + 1> counts{};
    size_t sendFrom = 0;
    uint64_t written = 0;
    uint64_t dropped = 0;
    // Items written, whose strings keep their room for the next objects.
    std::vector<TPending> spare;
};
