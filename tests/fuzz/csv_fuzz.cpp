// The host's CSV reader on arbitrary bytes, with the first byte choosing column types.

#include "fuzz_input.h"

#include "CsvTable.h"

// Any outcome of the reading is accepted, an input error included; the target looks for crashes
// and sanitizer reports.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    fuzz::quietLog();
    ColumnTypes types;
    if (size > 0) {
        // Bit 0 types column "a" and bit 1 column "b", so 3 types both.
        if (data[0] & 1)
            types.append({QStringLiteral("a"), 'F'});
        if (data[0] & 2)
            types.append({QStringLiteral("b"), 'K'});
        ++data;
        --size;
    }
    const int fd = fuzz::memoryFile(data, size);
    GlobalParameters context;
    context.runState = GlobalParameters::Running;
    {
        // Scoped so that the source is gone before its descriptor is closed.
        CsvSource source(fd, QStringLiteral("in.csv"), &context, qint64(size));
        if (source.open(types, QString(), 'A')) {
            QString scratch;
            while (OneRow *row = source.nextRow())
                for (int i = 0; i < row->getNumberOfColumns(); ++i)
                    row->col(i, scratch);
        }
    }
    close(fd);
    return 0;
}
