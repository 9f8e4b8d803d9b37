#pragma once
// A minimal ZIP archive in memory (stored entries), enough for Office Open XML packages.
#include <QByteArray>

#include <cstdint>
#include <vector>

class ZipWriter {
public:
    void add(const QByteArray &name, const QByteArray &data);
    QByteArray finish() const;

private:
    struct Entry {
        QByteArray name;
        uint32_t crc = 0;
        uint32_t size = 0;
        uint32_t offset = 0;
    };
    QByteArray m_body;
    std::vector<Entry> m_entries;
};
