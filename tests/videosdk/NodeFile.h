/*
 * Makes a file with room for a record node and changes the structures in it directly, without the
 * methods of RecordStore. Patch does the work: it reads a value at a place counted from the node's
 * start, lets a callback change it and writes it back, while the other methods work out the place.
 * Each call opens the file anew.
 */
#pragma once

#include "store/FrameIndexEntry.h"
#include "store/RecordNodeHeader.h"
#include "store/RecordStore.h"

#include <fcntl.h>
#include <functional>
#include <stdexcept>
#include <string>
#include <unistd.h>

// A record node in a sparse temporary file, with direct access to its header and entries the way
// another program (or a damaged disk) would change them.
struct NodeFile {
    std::string file;
    uint64_t offset = 0;
    uint64_t length = 0;

    // Empties a file that already exists. The new bytes read as zero, and fileExtra adds room
    // behind the node.
    static NodeFile Make(const std::string& file, uint64_t dataBytes, uint64_t offset = 0, uint64_t fileExtra = 0)
    {
        NodeFile node{file, offset, RecordStore::kIndexSize + dataBytes};
        const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ftruncate(fd, static_cast<off_t>(offset + node.length + fileExtra)) != 0)
            throw std::runtime_error("cannot make node file");
        ::close(fd);
        return node;
    }

    // T is read and written as raw bytes, so it must be trivially copyable. A place past the end
    // of the file throws, as the read comes up short.
    template <typename T>
    void Patch(uint64_t at, const std::function<void(T&)>& change) const
    {
        const int fd = ::open(file.c_str(), O_RDWR);
        T value{};
        if (fd < 0 || pread(fd, &value, sizeof value, static_cast<off_t>(offset + at)) != sizeof value)
            throw std::runtime_error("cannot read node");
        change(value);
        if (pwrite(fd, &value, sizeof value, static_cast<off_t>(offset + at)) != sizeof value)
            throw std::runtime_error("cannot write node");
        ::close(fd);
    }

    void PatchHeader(const std::function<void(RecordNodeHeader&)>& change) const { Patch<RecordNodeHeader>(0, change); }

    void PatchEntry(uint32_t k, const std::function<void(FrameIndexEntry&)>& change) const
    {
        Patch<FrameIndexEntry>(sizeof(RecordNodeHeader) + sizeof(FrameIndexEntry) * uint64_t{k}, change);
    }

    // Goes through Patch, so the file must be writable even for reading an entry.
    FrameIndexEntry Entry(uint32_t k) const
    {
        FrameIndexEntry e{};
        Patch<FrameIndexEntry>(sizeof(RecordNodeHeader) + sizeof(FrameIndexEntry) * uint64_t{k},
                               [&](FrameIndexEntry& v) { e = v; });
        return e;
    }
};
