// The deletion's queue of removals and their stages.

#include "DSDeleteQueue.h"

#include <algorithm>
#include <utility>

// Takes over the string buffers of a retired item to save allocations. Only the strings are
// swapped, once cleared, so the other fields keep their initial values.
TPending TDeleteQueue::NewItem() {
    TPending item;
    if (spare.empty()) {
        return item;
    }
    TPending& used = spare.back();
    for (std::string TPending::*text : {&TPending::label, &TPending::container, &TPending::entry,
                                        &TPending::message, &TPending::name}) {
        (used.*text).clear();
        std::swap(item.*text, used.*text);
    }
    spare.pop_back();
    return item;
}

void TDeleteQueue::Add(TPending item, TStage stage) {
    item.stage = stage;
    ++counts[static_cast<size_t>(stage)];
    items.push_back(std::move(item));
}

// `counts` must match the stages of the queued items, so a queued item changes stage through here.
void TDeleteQueue::Move(TPending& item, TStage to) {
    --counts[static_cast<size_t>(item.stage)];
    item.stage = to;
    ++counts[static_cast<size_t>(to)];
}

void TDeleteQueue::MoveFirst(TStage from, TStage to, size_t most) {
    // Capped at the number there are, so the scan can stop at the last match instead of running to
    // the end.
    most = std::min(most, Count(from));
    for (size_t at = sendFrom; at < items.size() && most > 0; ++at) {
        if (items[at].stage == from) {
            Move(items[at], to);
            --most;
        }
    }
}

void TDeleteQueue::Retire(size_t spares) {
    --counts[static_cast<size_t>(items.front().stage)];
    if (spare.size() < spares) {
        spare.push_back(std::move(items.front()));
    }
    items.pop_front();
    // An index into `items`: it moves down with the pop to stay on the same item, and stops at 0.
    sendFrom -= sendFrom > 0 ? 1 : 0;
    ++written;
}

bool TDeleteQueue::Drop(std::initializer_list<TStage> stages) {
    auto dropping = [&](const TPending& item) {
        if (std::find(stages.begin(), stages.end(), item.stage) == stages.end()) {
            return false;
        }
        --counts[static_cast<size_t>(item.stage)];
        return true;
    };
    if (std::erase_if(items, dropping) == 0) {
        return false;
    }
    // Counts calls that removed something, not the items removed.
    ++dropped;
    return true;
}
