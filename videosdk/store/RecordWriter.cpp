/*
 * Puts the access units of a live session into record nodes taken one after another from an index
 * database. Start connects to the index; after that a key frame makes WriteFrame take a free node
 * through OpenNode, and units go to store_ until the node is full, a write fails or the recording
 * stops. CloseNode then flushes the node and marks its row closed. nodeOpen_ ties these steps
 * together: it is set only once the row is committed as taken and the node lock is held, and
 * cleared once the row is closed or the index is left for another.
 */
#include "store/RecordWriter.h"

#include "store/RecordIndexLock.h"
#include "store/RecordTime.h"
#include "store/RecordTrace.h"

namespace {

const uint8_t kStartCode[4] = {0, 0, 0, 1};

}  // namespace

RecordWriter::~RecordWriter()
{
    if (nodeOpen_)
        CloseNode();
    // index_ closes the connection, store_ unmaps the node.
}

int RecordWriter::Start(const char* indexPath, int devId)
{
    if (!indexPath)
        return -1;
    // A repeated Start on the same path keeps the connection, the node lock object and an open
    // node; only the device id changes. Another path first closes the node through the old index,
    // because its row lives there.
    if (!index_ || index_->Path() != indexPath) {
        if (nodeOpen_)
            CloseNode();
        if (nodeOpen_) {
            // Its row belongs to the old index; it stays in state 1 there until recovered.
            RecordTrace("record node %lld left open in %s\n", static_cast<long long>(node_.id),
                        index_->Path().c_str());
            nodeOpen_ = false;
        }
        nodeLock_.reset();
        index_.reset();
        // Row ids have meaning only within their own index, so ids found unusable in the old one
        // must not rule out rows of the new one.
        badRows_.clear();
        index_ = RecordIndex::Open(indexPath);
        if (!index_)
            return -1;
        nodeLock_ = std::make_unique<RecordNodeLock>(indexPath);
        ++connectionsOpened_;
        RecordTrace("record index opened: %s\n", indexPath);
    }
    devId_ = devId;
    return 0;
}

// Joins the units into one Annex B buffer, replacing the earlier set. Empty units are left out,
// since each would leave a start code with no NAL header behind it. An empty list turns the
// prepending in WriteFrame off.
void RecordWriter::SetParameterSets(std::vector<std::vector<uint8_t>> nalUnits)
{
    parameterSets_.clear();
    for (const auto& unit : nalUnits) {
        if (unit.empty())
            continue;
        parameterSets_.insert(parameterSets_.end(), kStartCode, kStartCode + 4);
        parameterSets_.insert(parameterSets_.end(), unit.begin(), unit.end());
    }
}

// Looks for both an SPS and a PPS ahead of the first slice. Matching 0 0 1 also finds four-byte
// start codes, whose last three bytes are the same. The low five bits of the next byte are the NAL
// type: 0x67 gives 7 (SPS), 0x68 gives 8 (PPS), 0x65 gives 5, a slice, where the search ends. The
// loop bound keeps that header byte inside the data.
bool RecordWriter::StartsWithParameterSets(const uint8_t* data, uint32_t size)
{
    bool sps = false, pps = false;
    uint32_t i = 0;
    while (i + 3 < size) {
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) {
            const uint8_t type = data[i + 3] & 0x1F;
            if (type == 7)
                sps = true;
            else if (type == 8)
                pps = true;
            else if (type == 1 || type == 5)
                break;
            i += 3;
        } else {
            ++i;
        }
    }
    return sps && pps;
}

// Picks, maps, locks and marks a node inside one index transaction, so two writers do not settle
// on the same row. Each failure after Begin undoes the steps done so far and rolls back, leaving
// the row as it was found.
bool RecordWriter::OpenNode()
{
    if (!index_) {
        RecordTrace("SQL error: %s\n", "no index database open");
        return false;
    }
    RecordIndexLock lock;
    if (!index_->Begin())
        return false;
    RecordNodeRow row;
    const int found = index_->FreeNode(row, badRows_);
    if (found <= 0) {
        index_->Rollback();
        return false;
    }
    // A negative offset or length has to be caught before the casts, which would turn it into a
    // huge unsigned value.
    const int opened = row.offset < 0 || row.length <= 0
                           ? -3
                           : store_.OpenNode(row.fileName.c_str(), static_cast<uint64_t>(row.length),
                                             static_cast<uint64_t>(row.offset));
    if (opened != 0) {
        RecordTrace("record node %lld unusable (%d): %s at %lld, %lld bytes; skipped from now on\n",
                    static_cast<long long>(row.id), opened, row.fileName.c_str(), static_cast<long long>(row.offset),
                    static_cast<long long>(row.length));
        // Remembered so that the next attempt passes over this row. This attempt still fails: the
        // unit is not recorded, and the next key frame tries again.
        badRows_.insert(row.id);
        store_.Close();
        index_->Rollback();
        return false;
    }
    // Held before the row says "taken" and until it says "closed": a reader never sees a taken node of a
    // live writer unheld.
    if (!nodeLock_->Hold(row.id)) {
        RecordTrace("record node %lld cannot be locked in %s\n", static_cast<long long>(row.id),
                    RecordNodeLock::FileFor(index_->Path()).c_str());
        store_.Close();
        index_->Rollback();
        return false;
    }
    if (!index_->TakeNode(row.id, RecordTime::NowUtc(), devId_) || !index_->Commit()) {
        nodeLock_->Release(row.id);
        store_.Close();
        index_->Rollback();
        return false;
    }
    node_ = row;
    nodeOpen_ = true;
    firstUnitOfNode_ = true;
    return true;
}

int RecordWriter::WriteFrame(const uint8_t* data, uint32_t size, uint32_t timestamp, uint32_t nalType, int width,
                             int height)
{
    if (!nodeOpen_) {
        if (nalType != 5)
            return 1;  // a recording starts on a key frame
        if (!OpenNode())
            return -1;
    }
    const uint8_t* unit = data;
    uint32_t unitSize = size;
    // Builds the joined unit in firstUnit_, a member, so its memory is reused from node to node.
    // Later units of the node go to the store straight from the caller's buffer.
    if (firstUnitOfNode_ && !parameterSets_.empty() && data && !StartsWithParameterSets(data, size)) {
        firstUnit_.assign(parameterSets_.begin(), parameterSets_.end());
        firstUnit_.insert(firstUnit_.end(), data, data + size);
        unit = firstUnit_.data();
        unitSize = static_cast<uint32_t>(firstUnit_.size());
    }
    const int written = store_.WriteFrame(unit, unitSize, timestamp, nalType, width, height);
    if (written < 0) {
        RecordTrace("record failed. %d\n", written);
        CloseNode();
        return -1;
    }
    // A full node has taken nothing of this unit. Once the node is closed, the units that follow
    // are skipped until a key frame opens another, so a new node begins with a picture that
    // decodes without earlier ones.
    if (written == 1) {
        RecordTrace("record file full.\n");
        CloseNode();
        return 0;
    }
    firstUnitOfNode_ = false;
    return 0;
}

int RecordWriter::CloseNode()
{
    if (!nodeOpen_)
        return 0;
    // The row says "closed" only once the node's bytes are in the file.
    store_.Flush();
    const SYSTEMTIME start = store_.StartTime();
    const SYSTEMTIME end = store_.EndTime();
    // Taken only after the flush, so the msync does not run while the index lock is held.
    RecordIndexLock lock;
    RecordTrace("close node %lld: startTime='%s', endTime='%s', devId=%d, state=3\n",
                static_cast<long long>(node_.id), RecordTime::Format(start).c_str(), RecordTime::Format(end).c_str(),
                devId_);
    if (!index_ || !index_->CloseNode(node_.id, start, end, devId_))
        return 0;  // stays open; the next CloseNode tries again
    nodeLock_->Release(node_.id);
    nodeOpen_ = false;
    return 0;
}
