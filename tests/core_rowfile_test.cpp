// Row files: every cell comes back byte for byte, and every way a file can go wrong is
// told apart from a good end.

#include <pelquora/Cells.h>
#include <pelquora/RowBuffer.h>
#include <pelquora/RowFiles.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// A text of n units, not all ASCII, so that both bytes of a unit matter.
QString textOf(int n)
{
    // The string starts with undefined contents, so the loop must write all n units; n = 0 gives
    // an empty string. Unit 0 is 0x41 + 0x3B0 = 0x3F1, while unit 1 is plain 0x42.
    QString s(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i)
        s[i] = QChar(ushort(0x41 + i % 26 + (i % 7 == 0 ? 0x3B0 : 0)));
    return s;
}

// Returns the row it was given, so that a call can stand directly as the argument of writeToHD.
OneRow &exampleRow(OneRow &row, RowBuffer &buffer, const QString &text)
{
    row.setColName(QVector<QString>{"text", "d", "k", "missingText", "missingNumber"});
    // Only columns 1, 2 and 4 get a type; 0 and 3 keep the one a new row has and are used as text.
    row.setMetaType(1, MetaInfo('F', -1));
    row.setMetaType(2, MetaInfo('K', -1));
    row.setMetaType(4, MetaInfo('F', -1));
    row.setCol(0, bytesFromQString(buffer, text));
    // -0.1 has no exact binary form, so comparing for equality after reading shows any loss of
    // digits on the way.
    row.setColAsDouble(1, -0.1);
    row.setColAsKey(2, -7);
    // A missing text is marked by the shared missingCell, a missing number by a null pointer. The
    // cast is needed because the constant's bytes are const, which setCol does not take.
    row.setCol(3, const_cast<char *>(reinterpret_cast<const char *>(TextCell::missingCell)));
    row.setCol(4, nullptr);
    return row;
}

class RowFileTest : public ::testing::Test
{
protected:
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    // GoogleTest builds a new fixture for each test, so no test sees another's files; the
    // directory is removed with the fixture.
    QTemporaryDir dir;
};

TEST(TextCellTest, WriterChoosesThePrefixByValue)
{
    // Each byte carries seven bits, lowest first, and the high bit marks the last byte. 16255 is
    // 0x7F + 0x7E * 128, hence 7F FE. A last byte of 0xFF is avoided by adding a byte, except in
    // the four-byte form, where kMaxValue needs it.
    struct Case
    {
        uint32_t value;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {0, {0x80}},
        {1, {0x81}},
        {126, {0xFE}},
        {127, {0x7F, 0x80}}, // never the one byte 0xFF
        {127 * 128 - 1, {0x7F, 0xFE}},
        {127 * 128, {0x00, 0x7F, 0x80}},
        {127 * 128 * 128 - 1, {0x7F, 0x7F, 0xFE}},
        {127 * 128 * 128, {0x00, 0x00, 0x7F, 0x80}},
        {TextCell::kMaxValue, {0x7F, 0x7F, 0x7F, 0xFF}},
    };
    for (const Case &c : cases) {
        unsigned char out[4];
        const int n = TextCell::writePrefix(out, c.value);
        ASSERT_EQ(std::vector<unsigned char>(out, out + n), c.bytes) << c.value;
        uint32_t back = 0;
        // The reader must consume exactly the bytes written, as the cell's text begins right after
        // them.
        EXPECT_EQ(TextCell::readPrefix(out, &back), n);
        EXPECT_EQ(back, c.value);
    }
    // The reader accepts any prefix of the form, such as a one-byte 127.
    const unsigned char oneByte127[] = {0xFF};
    uint32_t v = 0;
    EXPECT_EQ(TextCell::readPrefix(oneByte127, &v), 1);
    EXPECT_EQ(v, 127u);
}

TEST_F(RowFileTest, CellsOfEveryPrefixLengthComeBackUnchanged)
{
    ASSERT_TRUE(dir.isValid());
    // Text lengths on both sides of each prefix boundary, and the empty text.
    const int lengths[] = {0, 1, 125, 126, 127, 16254, 16255, 16256, 2080766, 2080767};
    const QString file = path("rows.bin");
    CItemHDWriter writer;
    ASSERT_NE(writer.openHD(file, nullptr, -1, 0, QString()), 0);
    // Copies of the whole cells, prefix included, since each row and its buffer are gone by the
    // time the file is read.
    std::vector<std::vector<char>> written;
    for (int n : lengths) {
        OneRow row;
        RowBuffer buffer;
        exampleRow(row, buffer, textOf(n));
        const auto *cell = reinterpret_cast<const unsigned char *>(row.cell(0));
        written.emplace_back(row.cell(0), row.cell(0) + TextCell::cellSize(cell));
        ASSERT_TRUE(writer.writeToHD(row));
    }
    // Closing completes the file; without it the reader would report an error after the last row.
    ASSERT_TRUE(writer.closeHD(0));

    QFileInfo info(file);
    EXPECT_EQ(info.permissions() &
                  (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              0);

    // Filled by init with the column names and types; readers that do not need them are given
    // null.
    PinOutMetaData meta;
    CItemHDReader reader(&meta, false);
    ASSERT_TRUE(reader.init(nullptr, file, -1, 1, false, false));
    EXPECT_EQ(meta.names, (QVector<QString>{"text", "d", "k", "missingText", "missingNumber"}));
    EXPECT_EQ(meta.metas[1].code, 'F');
    for (std::size_t r = 0; r < written.size(); ++r) {
        OneRow *row = reader.readFromHD();
        ASSERT_NE(row, nullptr) << r;
        const auto *cell = reinterpret_cast<const unsigned char *>(row->cell(0));
        ASSERT_EQ(std::vector<char>(row->cell(0), row->cell(0) + TextCell::cellSize(cell)),
                  written[r]);
        bool ok = false;
        EXPECT_EQ(row->colAsDouble(1, &ok), -0.1);
        EXPECT_EQ(row->colAsDouble(2, &ok), -7.0);
        const unsigned char *units;
        // A length of 0 would fit an empty text too, so the null units are what tell a missing
        // one.
        EXPECT_EQ(row->col(3, &units), 0);
        EXPECT_EQ(units, nullptr);
        EXPECT_EQ(row->cell(4), nullptr);
    }
    // readFromHD gives null at a good end and on failure alike; only hasError tells the two apart.
    EXPECT_EQ(reader.readFromHD(), nullptr);
    EXPECT_FALSE(reader.hasError());
}

TEST_F(RowFileTest, AFileIsCreatedExclusively)
{
    const QString file = path("taken.bin");
    QFile existing(file);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    CItemHDWriter writer;
    // 0 means that the open failed. The writer must then refuse rows rather than touch the file
    // that was there.
    EXPECT_EQ(writer.openHD(file, nullptr, -1, 0, QString()), 0);
    OneRow row;
    EXPECT_FALSE(writer.writeToHD(row));
}

TEST_F(RowFileTest, AFileCutShortIsAnErrorNotAnEnd)
{
    const QString file = path("cut.bin");
    {
        // The writer lives in its own block, so it is closed and destroyed before the file is
        // measured and cut.
        CItemHDWriter writer;
        ASSERT_NE(writer.openHD(file, nullptr, -1, 0, QString()), 0);
        for (int i = 0; i < 3; ++i) {
            OneRow row;
            RowBuffer buffer;
            ASSERT_TRUE(writer.writeToHD(exampleRow(row, buffer, textOf(10))));
        }
        ASSERT_TRUE(writer.closeHD(0));
    }
    const qint64 full = QFileInfo(file).size();
    // Cut inside the last row, and just before the trailer.
    for (qint64 cut : {full - 12, full - 9}) {
        ASSERT_TRUE(QFile::resize(file, cut));
        CItemHDReader reader(nullptr, false);
        // The header is still whole, so init succeeds and the damage shows only while rows are
        // read.
        ASSERT_TRUE(reader.init(nullptr, file, -1, 1, false, false));
        int rows = 0;
        while (reader.readFromHD())
            ++rows;
        EXPECT_TRUE(reader.hasError()) << cut;
        EXPECT_LE(rows, 3);
    }
}

TEST_F(RowFileTest, ALengthBeyondTheFileIsCutShortBeforeAnyMemoryIsTaken)
{
    // A column name of 2^32 - 1 units, then a text cell of 2^28 - 2 units, each in a few bytes.
    const QByteArray header("PQROWS1\n\x01\0\0\0\0\0\0\0\0\0\0\0", 20);
    const QByteArray hugeName = header + QByteArray("\xff\xff\xff\xff", 4);
    const QByteArray hugeCell = header + QByteArray("\0\0\0\0R\x7f\x7f\x7f\x7f", 9);
    for (const QByteArray &bytes : {hugeName, hugeCell}) {
        const QString file = path("huge.bin");
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
        out.close();
        CItemHDReader reader(nullptr, false);
        // Either result of init is accepted, as a bad length may be met in the header or only in
        // the first row. The error must be set in both cases.
        if (reader.init(nullptr, file, -1, 1, false, false)) {
            EXPECT_EQ(reader.readFromHD(), nullptr);
        }
        EXPECT_TRUE(reader.hasError());
    }
}

TEST_F(RowFileTest, AFileWhoseWriterNeverClosedIsCutShort)
{
    const QString file = path("unclosed.bin");
    {
        // Destroyed without closeHD, so the file must not pass for a complete one even though its
        // row was accepted.
        CItemHDWriter writer;
        ASSERT_NE(writer.openHD(file, nullptr, -1, 0, QString()), 0);
        OneRow row;
        RowBuffer buffer;
        ASSERT_TRUE(writer.writeToHD(exampleRow(row, buffer, textOf(10))));
    }
    CItemHDReader reader(nullptr, false);
    if (reader.init(nullptr, file, -1, 1, false, false)) {
        while (reader.readFromHD()) {
        }
    }
    EXPECT_TRUE(reader.hasError());
}

TEST_F(RowFileTest, AFailedWriteIsReported)
{
    // Let the file grow to 64 KiB only: writes past that fail instead of raising SIGXFSZ.
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered; the hard one stays, so the old value can be restored without
    // privileges.
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);

    CItemHDWriter writer;
    bool allWritten = writer.openHD(path("full.bin"), nullptr, -1, 0, QString()) != 0;
    // A row holds 10000 units of two bytes, so the fourth already passes 65536 bytes. The loop
    // allows many more, since buffering may delay the failure.
    for (int i = 0; i < 100 && allWritten; ++i) {
        OneRow row;
        RowBuffer buffer;
        allWritten = writer.writeToHD(exampleRow(row, buffer, textOf(10000)));
    }
    // Closing must fail even after a failed write, so a caller that checks only closeHD still
    // learns of the loss.
    const bool closed = writer.closeHD(0);

    // The limit and the signal handling belong to the whole process, so both are put back before
    // the results are checked.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(allWritten && closed);
    EXPECT_FALSE(closed);
}

} // namespace
