// The row-file reader on arbitrary bytes: every row it gives can be read cell by cell.

#include "fuzz_input.h"

#include <pelquora/RowFiles.h>

#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    fuzz::quietLog();
    const int fd = fuzz::memoryFile(data, size);
    const QString path = QStringLiteral("/proc/self/fd/%1").arg(fd);
    {
        PinOutMetaData meta;
        CItemHDReader reader(&meta, false);
        if (reader.init(nullptr, path, -1, 1, false, false)) {
            QString scratch;
            while (OneRow *row = reader.readFromHD())
                for (int i = 0; i < row->getNumberOfColumns(); ++i)
                    row->col(i, scratch);
        }
        reader.closeHD();
    }
    close(fd);
    return 0;
}
