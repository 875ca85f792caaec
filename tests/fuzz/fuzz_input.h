#pragma once

// What the fuzz targets share: a quiet log, and the fuzzer's bytes as a file or a text.

#include <pelquora/MainUI.h>

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace fuzz {

// Sends the log nowhere, once per process.
inline void quietLog()
{
    static const bool done = [] {
        MainUI::setLogHandler([](int, const QString &) {});
        return true;
    }();
    (void)done;
}

// An anonymous in-memory file holding the bytes, positioned at their start; the caller
// closes it.
inline int memoryFile(const uint8_t *data, std::size_t size)
{
    const int fd = memfd_create("fuzz", 0);
    if (fd < 0)
        std::abort();
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = write(fd, data + done, size - done);
        if (n <= 0)
            std::abort();
        done += std::size_t(n);
    }
    lseek(fd, 0, SEEK_SET);
    return fd;
}

// The bytes as UTF-16 units, two bytes each in little-endian order; an odd last byte is
// dropped.
inline QString utf16(const uint8_t *data, std::size_t size)
{
    QString text(int(size / 2), Qt::Uninitialized);
    for (int i = 0; i < text.size(); ++i)
        text[i] = QChar(char16_t(data[2 * i] | (data[2 * i + 1] << 8)));
    return text;
}

} // namespace fuzz
