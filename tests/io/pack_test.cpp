/*
 * Checks the pack reader against golden packs and against packs damaged byte by byte. The test
 * writer's output must equal the hand-made goldens. Those packs are then opened through
 * GxPackFileHeaderCache and mounted into the file system, where a name matches with case folded
 * over wide letters and with either slash, but paths are not normalised. Damage to the header or
 * directory must stop a mount with a logged error, while a bad data offset or size fails only
 * loads of that entry. The scramble routine is checked against a per-byte rule, and the wide
 * lowering against a list of letters.
 */
#include "io/GxFileSystem.h"
#include "io/GxPackFileHeaderCache.h"
#include "io/GxWideCase.h"
#include "support/Golden.h"
#include "support/LogCapture.h"
#include "tools/builders/PackWriter.h"
#include "tests/io/fs_fixture.h"

#include <cstring>
#include <ctime>
#include <sys/resource.h>

namespace {

using iotest::FsTest;
using Bytes = std::vector<unsigned char>;

// Takes the string's bytes with no terminator, so B("sjis") is four bytes long.
Bytes B(const std::string& s) { return {s.begin(), s.end()}; }

// A pack header's or record's 32-bit field, little-endian.
void Put32(Bytes& b, size_t at, u32 v) {
    // Byte i gets bits 8i to 8i+7, so 0x11223344 put at 24 fills bytes 24 to 27 with 44 33 22 11;
    // at + 4 must not pass the buffer's size.
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = (unsigned char)(v >> (8 * i));
}

// The entries of the golden packs (tests/golden/io/make_golden.py).
std::vector<qtest::PackEntrySpec> GoldenEntries() {
    // Two runs of 0 to 255 plus "tail" make 2 * 256 + 4 = 516 bytes, the m_DataSize the reader
    // test expects for this entry.
    Bytes png;
    for (int r = 0; r < 2; ++r)
        for (int i = 0; i < 256; ++i) png.push_back((unsigned char)i);
    for (char c : std::string("tail")) png.push_back((unsigned char)c);
    // Each entry has its own file time, so a test can tell which record a lookup returned; the
    // third entry is empty on purpose.
    return {{"system/sysconf.ini", B("APP_TITLE=Golden\n"), 0x01D0000000000001ull},
            {"BG/タイトル.png", png, 0x01D0000000000002ull},
            {"se/a.ogg", {}, 0x01D0000000000003ull}};
}

// Both goldens come from the same entries, and only the option differs, so a mismatch is in the
// writer's handling of scrambled records or of UTF-16 names.
TEST(PackGolden, WriterMatchesTheHandMadePacks) {
    EXPECT_EQ(qtest::BuildPack(GoldenEntries(), {.scrambled = true}), qtest::ReadBytes(qtest::GoldenPath("io/scrambled.gxp")));
    EXPECT_EQ(qtest::BuildPack(GoldenEntries(), {.utf16Names = true}), qtest::ReadBytes(qtest::GoldenPath("io/utf16.gxp")));
}

TEST(PackGolden, ReaderFindsEveryEntryOfBothForms) {
    for (const char* file : {"io/scrambled.gxp", "io/utf16.gxp"}) {
        const auto path = qtest::GoldenPath(file).string();
        GxPackFileHeaderCache pack;
        ASSERT_TRUE(pack.Open(GxString(path.begin(), path.end()))) << file;
        EXPECT_EQ(pack.GetEntryCount(), 3u);
        EXPECT_EQ(pack.IsScrambled(), std::string(file) == "io/scrambled.gxp");
        // The stored name is "BG/タイトル.png": this lookup differs in case and uses a backslash, so
        // it needs both case folding and separator matching.
        const GxPackEntry* e = pack.FindEntry(u"Bg\\タイトル.PNG");
        ASSERT_TRUE(e) << file;
        EXPECT_EQ(e->m_DataSize, 516u);
        EXPECT_EQ(e->m_FileTime, 0x01D0000000000002ull);
        // 17 is the length of the first entry's text, "APP_TITLE=Golden\n", which lies before this
        // entry's data.
        EXPECT_EQ(e->m_DataOffset, 17u);
        EXPECT_TRUE(pack.FindEntry(u"SYSTEM/SYSCONF.INI"));
        EXPECT_FALSE(pack.FindEntry(u"./system/sysconf.ini")) << "paths are not normalised";
        EXPECT_FALSE(pack.FindEntry(u"/system/sysconf.ini"));
        // Once released, the cache reports closed and finds nothing, even for a name it held.
        pack.Release();
        EXPECT_FALSE(pack.IsOpen());
        EXPECT_FALSE(pack.FindEntry(u"se/a.ogg"));
    }
}

// The scrambled golden, mounted, must give each entry's bytes through GxLoadFile under other
// spellings of its name.
TEST_F(FsTest, GoldenPackContentsThroughTheFileSystem) {
    const auto path = qtest::GoldenPath("io/scrambled.gxp").string();
    ASSERT_TRUE(GxMountPackFile(GxString(path.begin(), path.end())));
    const auto entries = GoldenEntries();
    GxBinBuffer b;
    ASSERT_TRUE(GxLoadFile(&b, u"bg/タイトル.png", false, false, kGxLoadFileAnySize));
    EXPECT_EQ(Bytes(b.GetData(), b.GetData() + b.GetSize()), entries[1].data);
    ASSERT_TRUE(GxLoadFile(&b, u"System\\SysConf.ini", false, false, kGxLoadFileAnySize));
    EXPECT_EQ(Str(b), "APP_TITLE=Golden\n");
    // An empty entry loads successfully with size 0; it is not treated as missing.
    ASSERT_TRUE(GxLoadFile(&b, u"se/a.ogg", false, false, kGxLoadFileAnySize));
    EXPECT_EQ(b.GetSize(), 0u);
}

// Two names fold to "dup.txt"; the lookup must return the first record's data, "first", not the
// later one.
TEST_F(FsTest, ShiftJisNamesAreFoundByTheirWideFormAndDuplicatesByTheFirstRecord) {
    qtest::WritePack("j.gxp", {{"ｂｇ/ソース.txt", B("sjis"), 0}, {"Ä/Ω.txt", B("latin"), 0}, {"Dup.txt", B("first"), 1},
                               {"dup.TXT", B("second"), 2}});
    ASSERT_TRUE(GxMountPackFile(u"j.gxp"));
    // The full-width capitals must fold to the stored full-width lower-case letters for this to be
    // found in the pack.
    EXPECT_EQ(GxFileExists(u"ＢＧ\\ソース.TXT"), kGxFileInPack) << "full-width letters lower too";
    GxBinBuffer b;
    ASSERT_TRUE(GxLoadFile(&b, u"Ｂｇ/ソース.txt", false, false, kGxLoadFileAnySize));
    EXPECT_EQ(Str(b), "sjis");
    ASSERT_TRUE(GxLoadFile(&b, u"DUP.txt", false, false, kGxLoadFileAnySize));
    EXPECT_EQ(Str(b), "first");
}

TEST_F(FsTest, OverlongNamesAreRefused) {
    // 522 characters is one past the longest name that mounts; the second pack shows 521 still
    // fits.
    const std::string longName(522, 'n');
    qtest::WritePack("l.gxp", {{longName, B("long"), 0}, {"ok.txt", B("ok"), 0}}, {.utf16Names = true});
    qtest::LogCapture log;
    // The refused name costs only its own record: the mount succeeds and logs one line that gives
    // the record's index and the pack's path.
    ASSERT_TRUE(GxMountPackFile(u"l.gxp")) << "the other entries stay usable";
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"Error/GxPackFileHeaderCache Name Too Long(Index:0 Path:\"l.gxp\")\n"});
    EXPECT_EQ(GxFileExists(u"ok.txt"), kGxFileInPack);
    EXPECT_EQ(GxFileExists(GxString(522, u'n')), kGxFileNotFound);
    // A lookup far longer than any stored name only misses; it must not fail in any other way.
    EXPECT_EQ(GxFileExists(GxString(2000, u'n')), kGxFileNotFound);
    qtest::WritePack("m.gxp", {{std::string(521, 'm'), B("fits"), 0}});
    ASSERT_TRUE(GxMountPackFile(u"m.gxp"));
    // Found with upper-case letters, so the 521-character name is folded like any other.
    EXPECT_EQ(GxFileExists(GxString(521, u'M')), kGxFileInPack);
}

// A damaged directory ends the mount with a logged error, whatever the record.
TEST_F(FsTest, DamagedDirectoriesDoNotMount) {
    // Offsets used below: the header's entry count at 24 and directory size at 28; the first
    // record starts at 48, with its length in its first four bytes and its name 32 bytes in.
    const Bytes good = qtest::BuildPack({{"a.txt", B("aaaa"), 0}, {"b.txt", B("bb"), 0}});
    // 32 + 6 = 38 bytes, rounded up to the next multiple of 4, gives 40.
    const u32 firstLength = 40;  // 32 + "a.txt\0", padded to 4
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
        const char* logged;
    };
    const char* record = "Error/GxPackFileHeaderCache Bad Directory Record";
    const char* size = "Error/GxPackFileHeaderCache Bad Directory Size";
    // The first four cases damage one record and must log the record error; the last four make the
    // header's count or size disagree with the file and must log the size error.
    const Case cases[] = {
        {"record length 0", [&](Bytes& b) { Put32(b, 48, 0); }, record},
        {"record length past the directory", [&](Bytes& b) { Put32(b, 48, 4000); }, record},
        {"record shorter than its fields", [&](Bytes& b) { Put32(b, 48, 20); }, record},
        {"name without terminator", [&](Bytes& b) { std::memset(b.data() + 48 + 32, 'x', 8); }, record},
        {"more entries than the directory holds", [&](Bytes& b) { Put32(b, 24, 3); }, size},
        {"entry count beyond any directory", [&](Bytes& b) { Put32(b, 24, 0xFFFFFFFF); }, size},
        {"directory size past the end", [&](Bytes& b) { Put32(b, 28, 0x7FFFFFFF); }, size},
        {"directory cut short", [&](Bytes& b) { b.resize(48 + firstLength); }, size},
    };
    // Each case starts from a fresh copy of the good pack, so only one fault is present at a time.
    for (const auto& c : cases) {
        Bytes b = good;
        c.damage(b);
        qtest::WriteBytes(m_Dir.path() / "bad.gxp", b);
        qtest::LogCapture log;
        EXPECT_FALSE(GxMountPackFile(u"bad.gxp")) << c.what;
        EXPECT_TRUE(log.Contains(c.logged)) << c.what << log.Text();
    }
    // The undamaged pack still mounts, so the failures above come from the damage alone.
    qtest::WriteBytes(m_Dir.path() / "good.gxp", good);
    EXPECT_TRUE(GxMountPackFile(u"good.gxp"));
}

// An entry whose data lies outside the file is mounted with the rest: loading
// it fails on its own, and every other entry stays readable.
TEST_F(FsTest, DamagedEntriesFailAlone) {
    // 48 + 40 = 88; the second record's data size lies at +4 and its 64-bit data offset at +24
    // (low half) and +28 (high half).
    const size_t second = 48 + 40;  // the second record: "a.txt" takes 40 bytes
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
        bool firstReadable;
        const char* secondLog;
    } cases[] = {
        {"data past the end of the file", [&](Bytes& b) { Put32(b, second + 4, 1000); }, true,
         "File read error:B.txt\n"},
        {"data starting past the end", [&](Bytes& b) { Put32(b, second + 24, 5000); }, true, "File read error:B.txt\n"},
        {"data base offset past the end", [&](Bytes& b) { Put32(b, 40, 0x7FFFFFFF); }, false,
         "File read error:B.txt\n"},
        {"data offset no file reaches", [&](Bytes& b) { Put32(b, second + 24, 0xFFFFFFFF), Put32(b, second + 28, 0xFFFFFFFF); },
         true, "File open error or not exist:B.txt\n"},
    };
    // Every case runs on a plain and a scrambled pack; the file system is reset each time so the
    // previous mount cannot answer.
    for (const auto& c : cases) {
        for (bool scrambled : {false, true}) {
            GxResetFileSystem();
            Bytes b = qtest::BuildPack({{"a.txt", B("aaaa"), 0}, {"b.txt", B("bb"), 0}}, {.scrambled = scrambled});
            // The records are damaged as they read unscrambled.
            auto flip = [&] {
                // Each record is descrambled from position 0 on its own; the header, outside both
                // ranges, is damaged as stored.
                if (!scrambled) return;
                DescramblePackEntries(b.data() + 48, 40, 0);
                DescramblePackEntries(b.data() + second, 40, 0);
            };
            // Scrambling is its own inverse, so flipping, writing the damage, and flipping again
            // stores the damaged value in scrambled form.
            flip();
            c.damage(b);
            flip();
            qtest::WriteBytes(m_Dir.path() / "damaged.gxp", b);
            qtest::LogCapture log;
            ASSERT_TRUE(GxMountPackFile(u"damaged.gxp")) << c.what;
            // The damaged entry still exists in the pack; only reading its data fails.
            EXPECT_EQ(GxFileExists(u"b.txt"), kGxFileInPack) << c.what;
            GxBinBuffer buf;
            EXPECT_FALSE(GxLoadFile(&buf, u"B.txt", false, false, kGxLoadFileAnySize)) << c.what;
            EXPECT_EQ(buf.GetSize(), 0u) << c.what;
            // Exactly one line, naming the requested spelling "B.txt"; the offset that no file
            // reaches gives the open error instead of the read error.
            EXPECT_EQ(log.Lines(), std::vector<std::string>{c.secondLog}) << c.what;
            EXPECT_FALSE(GxLoadFileNoCache(&buf, u"b.txt", 0, true, kGxLoadFileAnySize)) << c.what;
            // The other entry loads unless the damage is the header's data base offset, which
            // moves every entry's data.
            EXPECT_EQ(GxLoadFile(&buf, u"a.txt", false, true, kGxLoadFileAnySize), c.firstReadable) << c.what;
            if (c.firstReadable) {
                EXPECT_EQ(Str(buf), "aaaa") << c.what;
            }
        }
    }
    // A streaming read of such an entry gives what the file holds of it.
    Bytes b = qtest::BuildPack({{"a.txt", B("aaaa"), 0}, {"b.txt", B("bb"), 0}});
    // The second entry claims 1000 bytes although only its 2 real bytes lie in the file.
    Put32(b, second + 4, 1000);
    qtest::WriteBytes(m_Dir.path() / "short.gxp", b);
    GxResetFileSystem();
    ASSERT_TRUE(GxMountPackFile(u"short.gxp"));
    GxFileHandle h;
    ASSERT_TRUE(GxFileOpen(&h, u"b.txt"));
    char got[16] = {};
    // A 16-byte read returns the 2 bytes present instead of failing, unlike the whole-file loads
    // above.
    EXPECT_EQ(GxFileRead(got, sizeof got, &h), 2u);
    EXPECT_EQ(std::string(got, 2), "bb");
    GxFileClose(&h);
}

// A damaged directory size in a pack of gigabytes is found from the header
// alone, before memory for it is taken or the file is read through. The pack
// is a sparse file: its 4 GiB take no room on disk.
TEST_F(FsTest, DamagedDirectorySizeOfAHugePackCostsNothing) {
    struct Case {
        const char* what;
        u32 count;
        u32 directorySize;
    } cases[] = {
        {"size far beyond its entries", 10, 0xFFFFFF00u},
        {"count and size both damaged", 0x07000000u, 0xFFFFFF00u},
    };
    for (const auto& c : cases) {
        // An empty pack's first 48 bytes are its header; only the count at 24 and the size at 28
        // are changed.
        Bytes header = qtest::BuildPack({});
        header.resize(48);
        Put32(header, 24, c.count);
        Put32(header, 28, c.directorySize);
        const auto path = m_Dir.path() / "huge.gxp";
        qtest::WriteBytes(path, header);
        // Makes the file 2^32 + 4096 bytes long with nothing written past the header.
        std::filesystem::resize_file(path, (u64(1) << 32) + 4096);
        struct rusage before = {}, after = {};
        getrusage(RUSAGE_SELF, &before);
        // The time it ran, which a loaded machine does not stretch: a read
        // through the file would take seconds of it.
        const std::clock_t ran = std::clock();
        qtest::LogCapture log;
        EXPECT_FALSE(GxMountPackFile(u"huge.gxp")) << c.what;
        getrusage(RUSAGE_SELF, &after);
        // ru_maxrss is in kilobytes on Linux, so the limit is 64 MiB of peak growth.
        EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024) << c.what << ": peak memory grew (KiB)";
        // std::clock measures processor time, so waiting on a busy machine does not count against
        // the one-second limit.
        EXPECT_LT(double(std::clock() - ran) / CLOCKS_PER_SEC, 1.0) << c.what;
        EXPECT_TRUE(log.Contains("Error/GxPackFileHeaderCache Bad Directory")) << c.what << log.Text();
        std::filesystem::remove(path);
    }
}

TEST(PackScramble, MatchesTheRuleAtAnyPosition) {
    // The reference rule: each byte is XORed with its position's low 8 bits and with the table
    // entry at position mod 23.
    auto naive = [](u8 b, u32 p) { return u8(b ^ u8(p & 0xFF) ^ kGxPackScrambleTable[p % 23]); };
    std::vector<u8> data(20000);
    // Multiplying by 31 makes the bytes vary, so a position error cannot hide behind equal data.
    for (size_t i = 0; i < data.size(); ++i) data[i] = u8(i * 31);
    // 5888 is 23 * 256, the period after which both the low byte and the index mod 23 repeat; 5887
    // and 5888 sit on each side of that boundary.
    for (u32 position : {0u, 4u, 5887u, 5888u, 123456789u, 0xFFFFFF00u}) {
        std::vector<u8> d = data;
        // At 0xFFFFFF00 only 0x100 bytes are used, so position + i reaches 0xFFFFFFFF and the
        // reference's own addition never wraps.
        const u32 n = position > 0xFFFF0000u ? 0x100u : u32(d.size());
        DescramblePackEntries(d.data(), n, position);
        bool same = true;
        for (u32 i = 0; i < n; ++i) same = same && d[i] == naive(data[i], position + i);
        EXPECT_TRUE(same) << position;
        DescramblePackEntries(d.data(), n, position);
        EXPECT_EQ(d, data) << "its own inverse";
    }
    // Positions wrap at 2^32.
    u8 two[2] = {0, 0};
    // Byte 0 uses position 0xFFFFFFFF, and byte 1 must use position 0.
    DescramblePackEntries(two, 2, 0xFFFFFFFFu);
    EXPECT_EQ(two[0], naive(0, 0xFFFFFFFFu));
    EXPECT_EQ(two[1], naive(0, 0));
}

TEST(WideCase, LowersWhatTheJapaneseLocaleLowers) {
    // Covers ASCII, full-width, Latin-1, Latin Extended-A, Greek, Cyrillic, Roman numerals and
    // circled letters; Ÿ must lower to ÿ.
    EXPECT_EQ(GxToLowerWide(u"ABCＡＺÀÖØÞĀŸΑΩАЯЀⅠⒶ"), u"abcａｚàöøþāÿαωаяѐⅰⓐ");
    // × sits between Ö and Ø in Latin-1 but is not a letter, so a range-based lowering must skip
    // it.
    EXPECT_EQ(GxToLowerWide(u"×ソース/\\_1"), u"×ソース/\\_1") << "everything else stays";
}

} // namespace
