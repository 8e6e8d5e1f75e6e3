/*
 * Checks the reading and writing of skin archives: files that hold named bitmaps behind a table of
 * offsets. Well-formed archives come from WriteSkinArchive or the command-line tool, while put32,
 * put64, record and archive build files byte by byte, so that lengths, counts and offsets can be
 * made to disagree with the contents. Each test works in its own temporary program folder and
 * passes bare archive names to the readers. The results are then read back as raw bytes or through
 * the loaders that fill a QLabel or a QImage.
 */
#include "chartprogram/presentation/SkinArchive.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPicture>
#include <QPixmap>
#include <QProcess>

#include "testing/TempProgramFolder.h"
#include "testing/WaitUntil.h"

namespace orveld {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A small BMP file of one colour.
Bytes bmp(QColor colour, int width = 4, int height = 3)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // EXPECT rather than ASSERT, because a fatal gtest assertion returns without a value and
    // cannot be used in a function that returns Bytes.
    EXPECT_TRUE(image.save(&buffer, "BMP"));
    return Bytes(bytes.begin(), bytes.end());
}

void put32(std::string& s, std::uint32_t v)
{
    // Lowest byte first, whatever the host's byte order: 24 is written as 18 00 00 00 in hex.
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void put64(std::string& s, std::int64_t v)
{
    // The cast to unsigned keeps the bit pattern of a negative offset, so -8 becomes F8 followed
    // by seven FF bytes.
    for (int i = 0; i < 8; ++i) s += static_cast<char>((static_cast<std::uint64_t>(v) >> (8 * i)) & 0xFF);
}
// A record is the data length, the name length, the scrambled name and the plain data. The data
// length is a parameter of its own, so a test can claim a length that the data does not have.
std::string record(std::int32_t dataLength, std::string_view name, std::string_view data)
{
    std::string r;
    put32(r, static_cast<std::uint32_t>(dataLength));
    put32(r, static_cast<std::uint32_t>(name.size()));
    // XOR is its own inverse, so the same key restores the name. A character equal to the key is
    // stored as zero.
    for (char c : name) r += static_cast<char>(static_cast<std::uint8_t>(c) ^ kSkinNameKey);
    r += data;
    return r;
}
// An archive of records at the given offsets (records laid out in the order given).
std::string archive(std::int32_t count, const std::vector<std::int64_t>& offsets, std::string_view records)
{
    // Offsets count from the start of the file. The header takes 8 bytes and each offset 8 more,
    // so the first record lies at 16 with one offset and at 24 with two. The count is written as
    // given and may differ from the number of offsets.
    std::string s;
    put32(s, kSkinArchiveMagic);
    put32(s, static_cast<std::uint32_t>(count));
    for (auto o : offsets) put64(s, o);
    s += records;
    return s;
}

TEST(SkinArchive, ReadsEntriesByExactName)
{
    testing::TempProgramFolder home;
    const Bytes day = bmp(Qt::red), night = bmp(Qt::blue);
    ASSERT_TRUE(WriteSkinArchive(home.path() / "vok2.dat", {{"skin3B1.bmp", day}, {"skin3B3.bmp", night}, {"empty", {}}}));
    // Starts at a value that no entry can have, so the length checked below must have been set by
    // the call.
    std::int32_t length = -1;
    Bytes data;
    EXPECT_EQ(ReadSkinArchiveEntry("vok2.dat", "skin3B3.bmp", length, data), kSkinOk);
    EXPECT_EQ(length, static_cast<std::int32_t>(night.size()));
    EXPECT_EQ(data, night);
    EXPECT_EQ(ReadSkinArchiveEntry("VOK2.DAT", "skin3B1.bmp", length, data), kSkinOk);   // the file name as Windows found it
    EXPECT_EQ(data, day);
    EXPECT_EQ(ReadSkinArchiveEntry("vok2.dat", "empty", length, data), kSkinOk);       // an empty entry is an entry
    EXPECT_EQ(length, 0);
    EXPECT_EQ(ReadSkinArchiveEntry("vok2.dat", "SKIN3B1.bmp", length, data), kSkinNameNotFound);   // case counts
    EXPECT_EQ(ReadSkinArchiveEntry("vok2.dat", "skin3B1", length, data), kSkinNameNotFound);
    EXPECT_EQ(ReadSkinArchiveEntry("missing.dat", "skin3B1.bmp", length, data), kSkinFileNotFound);
    EXPECT_EQ(ReadSkinArchiveEntry("", "skin3B1.bmp", length, data), kSkinFileNotFound);
    // Names are stored scrambled, never plain.
    EXPECT_EQ(home.readFile("vok2.dat").find("skin3B1"), std::string::npos);
    // A name holding the key byte cannot be stored.
    std::string error;
    // The key byte XORed with itself is zero, which ends a stored name; the reader would see only
    // "a". The writer refuses such a name and reports why through the error text.
    EXPECT_FALSE(WriteSkinArchive(home.path() / "bad.dat", {{std::string("a") + static_cast<char>(kSkinNameKey), day}}, &error));
    EXPECT_FALSE(error.empty());
}

TEST(SkinArchive, FirstOfTwoEqualNamesInTableOrder)
{
    testing::TempProgramFolder home;
    const std::string a = record(2, "same", "AA");
    const std::string b = record(2, "same", "BB");
    // Record B lies first in the file, but the offset table lists A first.
    const std::int64_t start = 8 + 16;
    // Each record is 4 + 4 + 4 + 2 = 14 bytes and the table ends at 24, so B lies at 24 and A at
    // 38. The table reads {38, 24}; a search in file order would return "BB".
    home.writeFile("vok2.dat", archive(2, {start + static_cast<std::int64_t>(b.size()), start}, b + a));
    std::int32_t length = 0;
    Bytes data;
    ASSERT_EQ(ReadSkinArchiveEntry("vok2.dat", "same", length, data), kSkinOk);
    EXPECT_EQ(data, (Bytes{'A', 'A'}));
    // A name ends at its first stored zero byte (the plain key byte).
    std::string cut = record(1, std::string("abc") + static_cast<char>(kSkinNameKey) + "def", "Z");
    // The stored name length is 7, yet the entry is found as "abc", because the fourth character
    // is stored as zero.
    home.writeFile("cut.dat", archive(1, {8 + 8}, cut));
    EXPECT_EQ(ReadSkinArchiveEntry("cut.dat", "abc", length, data), kSkinOk);
    EXPECT_EQ(data, Bytes{'Z'});
}

// Two kinds of damage give two results. A bad magic or an offset table that does not fit in the
// file is kSkinInvalidData; a count of zero or less, or a record that cannot be read, ends as
// kSkinNameNotFound.
TEST(SkinArchive, DamagedArchivesAreRefused)
{
    testing::TempProgramFolder home;
    const std::string good = record(2, "x", "OK");
    struct Case {
        const char* what;
        // Literals with zero bytes inside need their length given, or the string would end at the
        // first zero. In the long-name case bytes 4 to 7, the name length, are replaced to claim
        // 65535 characters.
        std::string bytes;
        std::int32_t result;
    } cases[] = {
        {"no magic", std::string("BM\x02\x00\x01\x00\x00\x00", 8), kSkinInvalidData},
        {"shorter than the magic", std::string("\x33\x75", 2), kSkinInvalidData},
        {"empty file", "", kSkinInvalidData},
        {"magic only", std::string("\x33\x75\x02\x00", 4), kSkinInvalidData},
        {"count 0", archive(0, {}, ""), kSkinNameNotFound},
        {"negative count", archive(-5, {}, ""), kSkinNameNotFound},
        {"count beyond the file", archive(0x7FFFFFFF, {16}, good), kSkinInvalidData},
        {"offset beyond the file", archive(2, {1000, 24}, good), kSkinNameNotFound},
        {"negative offset", archive(1, {-8}, good), kSkinNameNotFound},
        {"name longer than the file", archive(1, {16}, record(2, "x", "OK").replace(4, 4, std::string("\xff\xff\x00\x00", 4))), kSkinNameNotFound},
        {"data longer than the file", archive(1, {16}, record(0x7FFFFFF0, "x", "OK")), kSkinNameNotFound},
        {"negative data length", archive(1, {16}, record(-1, "x", "OK")), kSkinNameNotFound},
        {"record cut short", archive(1, {16}, good.substr(0, 6)), kSkinNameNotFound},
    };
    for (const auto& c : cases) {
        home.writeFile("vok2.dat", c.bytes);
        std::int32_t length = 0;
        Bytes data;
        EXPECT_EQ(ReadSkinArchiveEntry("vok2.dat", "x", length, data), c.result) << c.what;
        // A refused archive must hand out no data, not even the part of a record that could be
        // read.
        EXPECT_TRUE(data.empty()) << c.what;
    }
    // The search stops at a damaged record: a good entry behind it is not reached.
    home.writeFile("vok2.dat", archive(2, {5000, 24}, good));
    std::int32_t length = 0;
    Bytes data;
    EXPECT_EQ(ReadSkinArchiveEntry("vok2.dat", "x", length, data), kSkinNameNotFound);
    // With the same two offsets swapped, the match comes first and the damaged offset behind it
    // does no harm.
    home.writeFile("vok2.dat", archive(2, {24, 5000}, good));
    EXPECT_EQ(ReadSkinArchiveEntry("vok2.dat", "x", length, data), kSkinOk);
}

TEST(SkinArchive, LoadersFillTheirTargetsOrLeaveThem)
{
    testing::TempProgramFolder home;
    // "junk" starts with the letters BM but is too short to be a bitmap, so it is found in the
    // archive and then fails to decode.
    ASSERT_TRUE(WriteSkinArchive(home.path() / "vok2.dat", {{"skin3C1.bmp", bmp(Qt::green, 6, 5)}, {"junk", {'B', 'M', 0, 1}}}));

    // A picture that held an icon holds the bitmap afterwards.
    QLabel image;
    // The 16 by 16 icon differs in size from the 6 by 5 bitmap, so the size check below tells the
    // new picture from the old.
    QPixmap icon(16, 16);
    icon.fill(Qt::black);
    image.setPixmap(QIcon(icon).pixmap(16, 16));
    EXPECT_EQ(LoadSkinImage(&image, "vok2.dat", "skin3C1.bmp"), kSkinOk);
    ASSERT_FALSE(image.pixmap().isNull());
    EXPECT_EQ(image.pixmap().size(), QSize(6, 5));
    EXPECT_EQ(image.pixmap().toImage().pixelColor(2, 2), QColor(Qt::green));
    // So does one that showed another kind of picture.
    QLabel vector;
    QPicture picture;
    vector.setPicture(picture);
    EXPECT_EQ(LoadSkinImage(&vector, "vok2.dat", "skin3C1.bmp"), kSkinOk);
    EXPECT_EQ(vector.pixmap().size(), QSize(6, 5));

    QImage shape;
    EXPECT_EQ(LoadSkinGraphic(&shape, "vok2.dat", "skin3C1.bmp"), kSkinOk);
    EXPECT_EQ(shape.size(), QSize(6, 5));

    // Failures leave the target as it was: checks in the order target, archive name, entry name.
    QImage before(2, 2, QImage::Format_RGB32);
    before.fill(Qt::white);
    // The rows show which check comes first when several would fail. A missing target wins over
    // empty names, and an empty entry name wins over a missing file: "missing.dat" with "" gives
    // kSkinNameNotFound, with "x" kSkinFileNotFound.
    struct Case {
        bool target;
        const char* archive;
        const char* entry;
        std::int32_t result;
    } cases[] = {
        {false, "", "", kSkinInvalidHandle},        {true, "", "", kSkinFileNotFound},
        {true, "missing.dat", "", kSkinNameNotFound}, {true, "missing.dat", "x", kSkinFileNotFound},
        {true, "vok2.dat", "nope", kSkinNameNotFound}, {true, "vok2.dat", "junk", kSkinInvalidData},
    };
    for (const auto& c : cases) {
        // A fresh copy for each row, so a change made by one failure cannot hide in the next;
        // QImage compares by content.
        QImage graphic = before;
        EXPECT_EQ(LoadSkinGraphic(c.target ? &graphic : nullptr, c.archive, c.entry), c.result) << c.archive << "/" << c.entry;
        EXPECT_EQ(graphic, before);
        QLabel label;
        label.setText("kept");
        EXPECT_EQ(LoadSkinImage(c.target ? &label : nullptr, c.archive, c.entry), c.result) << c.archive << "/" << c.entry;
        // A QLabel shows either text or a picture, and setting a pixmap would clear the text, so
        // the kept text proves that the label was not touched.
        EXPECT_EQ(label.text(), QString("kept"));
    }
}

TEST(SkinArchive, ToolWritesAnArchiveFromBitmapFiles)
{
    testing::TempProgramFolder home;
    const Bytes a = bmp(Qt::yellow), b = bmp(Qt::cyan, 8, 8);
    home.writeFile("skin3BM.bmp", std::string(a.begin(), a.end()));
    home.writeFile("skin3CM.bmp", std::string(b.begin(), b.end()));
    home.writeFile("notes.txt", "not a bitmap");
    const QString dir = QString::fromStdString(home.path().string());

    QProcess tool;
    // Relative arguments resolve here, so the archive lands in the program folder where the
    // readers look for it. One bitmap is given by full path and one by bare name.
    tool.setWorkingDirectory(dir);
    tool.start(MAKE_SKINARCHIVE_PATH, {"vok2.dat", dir + "/skin3BM.bmp", "skin3CM.bmp"});
    ASSERT_TRUE(tool.waitForFinished(orveld::testing::scaledMs(30000)));
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    std::int32_t length = 0;
    Bytes data;
    // The entry is found without its folder, so the tool stores only the file name, and the bytes
    // match the source file exactly.
    EXPECT_EQ(ReadSkinArchiveEntry("vok2.dat", "skin3BM.bmp", length, data), kSkinOk);
    EXPECT_EQ(data, a);
    QImage shape;
    EXPECT_EQ(LoadSkinGraphic(&shape, "vok2.dat", "skin3CM.bmp"), kSkinOk);
    EXPECT_EQ(shape.size(), QSize(8, 8));

    // A file that is no bitmap, or no files at all: nothing is written.
    for (const QStringList& args : {QStringList{"other.dat", "notes.txt"}, QStringList{"other.dat"}}) {
        // A finished QProcess can be started again and keeps its working directory, so "other.dat"
        // would appear in the same folder if it were written.
        tool.start(MAKE_SKINARCHIVE_PATH, args);
        ASSERT_TRUE(tool.waitForFinished(orveld::testing::scaledMs(30000)));
        EXPECT_EQ(tool.exitCode(), 1);
        EXPECT_FALSE(home.exists("other.dat"));
    }
}

}  // namespace
}  // namespace orveld
