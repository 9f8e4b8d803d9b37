/*
 * Settles nodes that are still marked taken in the index after their recorder has gone. Run lists
 * them, returns early when there are none, then lists them again under the database's write lock;
 * Examine decides each row's outcome and updates the index, and Trace logs it. The changes share
 * one transaction, so a failed commit undoes them together and hands out no results.
 */
#include "store/RecordNodeRecovery.h"

#include "store/RecordIndex.h"
#include "store/RecordIndexLock.h"
#include "store/RecordNodeLock.h"
#include "store/RecordStore.h"
#include "store/RecordTime.h"
#include "store/RecordTrace.h"

namespace {

// The order of the tests matters: a node somebody holds is not even opened, and the header's own
// count tells an empty node from a damaged one. A header that claims 40 frames of which none is
// readable gives Damaged; one that claims 0 leads to Freed.
RecordNodeRecovery::Node Examine(RecordIndex& index, const RecordNodeLock& lock, RecordStore& store,
                                 const RecordNodeRow& row)
{
    using Outcome = RecordNodeRecovery::Outcome;
    RecordNodeRecovery::Node node;
    node.id = row.id;
    if (lock.HeldElsewhere(row.id)) {
        node.outcome = Outcome::Held;
        return node;
    }
    if (store.OpenReadOnly(row) != 0) {
        node.outcome = Outcome::Unreadable;
        return node;
    }
    node.frames = store.FrameCount();
    node.start = store.StartTime();
    node.end = store.EndTime();
    if (store.HeaderFrameCount() == 0) {
        // Taken but never written: free again.
        node.outcome = index.FreeTakenNode(row.id) ? Outcome::Freed : Outcome::Failed;
    } else if (node.frames == 0 || !store.TimesKnown()) {
        // Written but nothing readable (or datable): never given back to a recorder to write over.
        node.outcome = Outcome::Damaged;
    } else {
        // A row the index will not change is marked Failed and costs only itself; Run still
        // commits the others.
        node.outcome = index.CloseTakenNode(row.id, node.start, node.end) ? Outcome::Closed : Outcome::Failed;
    }
    return node;
}

void Trace(const std::string& indexPath, const RecordNodeRecovery::Node& node)
{
    using Outcome = RecordNodeRecovery::Outcome;
    const long long id = static_cast<long long>(node.id);
    switch (node.outcome) {
    case Outcome::Closed:
        RecordTrace("%s: node %lld left open by a recorder that ended; closed with %u frames, %s to %s\n",
                    indexPath.c_str(), id, node.frames, RecordTime::Format(node.start).c_str(),
                    RecordTime::Format(node.end).c_str());
        break;
    case Outcome::Freed:
        RecordTrace("%s: node %lld left open empty by a recorder that ended; free again\n", indexPath.c_str(), id);
        break;
    case Outcome::Held:
        break;  // a live recorder's node: nothing to say
    case Outcome::Damaged:
        RecordTrace("%s: node %lld left open damaged, no frame or time readable; left as it is\n", indexPath.c_str(),
                    id);
        break;
    case Outcome::Unreadable:
        RecordTrace("%s: node %lld left open in a file that cannot be read; left as it is\n", indexPath.c_str(), id);
        break;
    case Outcome::Failed:
        RecordTrace("%s: node %lld could not be closed; left as it is\n", indexPath.c_str(), id);
        break;
    }
}

}  // namespace

bool RecordNodeRecovery::Run(RecordIndex& index, std::vector<Node>* nodes)
{
    // Emptied first, so the caller finds an empty list after an error or when no node is taken.
    if (nodes)
        nodes->clear();
    // Taken before the database's write lock. The mutex is not recursive, so the caller must not
    // already hold a RecordIndexLock.
    RecordIndexLock processLock;
    std::vector<RecordNodeRow> rows;
    if (!index.TakenNodes(rows))
        return false;
    if (rows.empty())
        return true;  // the common case: no write lock taken
    const RecordNodeLock lock(index.Path());
    // Another connection may close or take rows between the look above and the lock below: read again.
    if (!index.BeginImmediate())
        return false;
    if (!index.TakenNodes(rows)) {
        index.Rollback();
        return false;
    }
    RecordStore store;
    std::vector<Node> found;
    for (const RecordNodeRow& row : rows)
        found.push_back(Examine(index, lock, store, row));
    store.Close();
    if (!index.Commit()) {
        index.Rollback();
        return false;
    }
    // Traced only after the commit, so the log does not report a change that was rolled back.
    for (const Node& node : found)
        Trace(index.Path(), node);
    if (nodes)
        *nodes = std::move(found);
    return true;
}
