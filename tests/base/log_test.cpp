/*
 * Tests the log writers against real files. Each Logs test points the error, debug and device logs
 * at files in a fresh scratch folder and installs a Recorder as the listener; TearDown clears the
 * paths, the listener, the skip flag and the error count so no test sees another's state. The
 * checks compare a log's bytes with Signed text, read the error count, and look at what the
 * listener heard and what reached standard error.
 */
#include "base/GxLog.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Keeps every line the listener hears with its kind; the tests expect 0 for a warning, 1 for an
// error and 2 for a debug line.
struct Recorder final : GxDebugListenerBase {
    struct Line {
        std::u16string text;
        int kind;
    };
    std::vector<Line> lines;
    void Output(const GxChar* line, int kind) override { lines.push_back({line, kind}); }
};

// A log file's bytes: the signature, then the text in UTF-16LE.
std::vector<unsigned char> Signed(const std::u16string& s) {
    // The UTF-16LE byte order mark, which each log file starts with once.
    std::vector<unsigned char> b = {0xFF, 0xFE};
    for (char16_t c : s) {
        // Low byte first: u'あ' (0x3042) becomes 0x42, 0x30. Characters outside the BMP arrive here
        // already as two surrogate units.
        b.push_back(c & 0xFF);
        b.push_back(c >> 8);
    }
    return b;
}

class Logs : public testing::Test {
protected:
    // The listener and the reset count must be in place before any write, since every test counts
    // from zero and indexes rec.lines from 0.
    void SetUp() override {
        GxSetErrorLogPath(dir.u16("error.log"));
        GxSetDebugLogPath(dir.u16("debug.log"));
        GxSetDeviceLogPath(dir.u16("device.log"));
        GxSetDebugListener(&rec);
        GxSetSkipSlightError(false);
        GxResetErrorCount();
    }
    void TearDown() override {
        GxSetDebugListener(nullptr);
        GxSetErrorLogPath(u"");
        GxSetDebugLogPath(u"");
        GxSetDeviceLogPath(u"");
        GxSetSkipSlightError(false);
        GxResetErrorCount();
    }
    std::vector<unsigned char> file(const char* name) { return qtest::ReadBytes(dir.path() / name); }
    qtest::TempDir dir;
    Recorder rec;
};

TEST_F(Logs, FilesAreUtf16LeWithOneSignatureAndCrLf) {
    GxWriteErrorLog(u"GxTaskManage::RegisterTaskID/TaskID=0は指定できません(%s)\n", u"名前");
    GxWriteErrorLog(u"Error/%d\n", 2);
    // The file gets CRLF for each "\n" while the listener keeps the bare "\n".
    EXPECT_EQ(file("error.log"), Signed(u"GxTaskManage::RegisterTaskID/TaskID=0は指定できません(名前)\r\nError/2\r\n"));
    EXPECT_EQ(GxGetErrorCount(), 2);
    ASSERT_EQ(rec.lines.size(), 2u);
    EXPECT_EQ(rec.lines[1].text, u"Error/2\n") << "the listener sees the text as formatted";
    EXPECT_EQ(rec.lines[1].kind, 1);
    // An existing empty file gets the signature too, once.
    qtest::WriteBytes(dir.path() / "debug.log", {});
    GxWriteDebugLog(u"x");
    GxWriteDebugLog(u"y");
    // A folder name that is not UTF-8: "gé" with the é kept as the byte it was on disk.
    GxWriteDebugLog(u"%s\n", std::u16string{u'g', 0xDCE9, 0xD83D, 0xDE00});
    EXPECT_EQ(file("debug.log"), Signed(u"xyg\uFFFD\U0001F600\r\n")) << "valid UTF-16 in the file";
    GxDeleteErrorLog();
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "error.log"));
    // Deleting a log a second time, after it is gone, must not fail.
    GxDeleteErrorLog();  // a missing file is harmless
    GxDeleteDeviceLog();
}

TEST_F(Logs, EachWriterHasItsOwnRules) {
    GxWriteWarningLog(u"Warning/a\n");
    GxWriteDebugLog(u"d\n");
    GxWriteDeviceLog(u"\t・name:%d\n", 1);
    EXPECT_EQ(GxGetErrorCount(), 1) << "warnings count, debug and device lines do not";
    ASSERT_EQ(rec.lines.size(), 2u) << "device lines never reach the listener";
    EXPECT_EQ(rec.lines[0].kind, 0);
    EXPECT_EQ(rec.lines[1].kind, 2);
    EXPECT_EQ(file("device.log"), Signed(u"\t・name:1\r\n"));
    EXPECT_FALSE(file("error.log").empty());

    // With slight errors skipped, a warning must be neither counted, heard nor written.
    GxSetSkipSlightError(true);
    auto before = file("error.log");
    GxWriteWarningLog(u"Warning/b\n");
    EXPECT_EQ(GxGetErrorCount(), 1) << "a skipped warning changes nothing";
    EXPECT_EQ(rec.lines.size(), 2u);
    EXPECT_EQ(file("error.log"), before);
    GxWriteErrorLog(u"e\n");
    EXPECT_EQ(GxGetErrorCount(), 2) << "errors are not slight";
    // Without a path lines are counted and heard but written nowhere.
    std::filesystem::remove(dir.path() / "error.log");
    // An empty path turns off writing only, not counting or the listener.
    GxSetErrorLogPath(u"");
    GxWriteErrorLog(u"lost\n");
    EXPECT_EQ(GxGetErrorCount(), 3);
    EXPECT_EQ(rec.lines.size(), 4u);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "error.log"));
}

size_t Count(const std::string& text, const std::string& piece) {
    size_t n = 0;
    // The search restarts one past each hit, so overlapping hits count: "aa" in "aaa" gives 2.
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
}

TEST_F(Logs, ALogThatCannotBeWrittenIsSaidOnceOnStandardError) {
    // A missing folder, and a FIFO with a reader, where a blocking writer would
    // stall the game: neither is written, each is said once.
    GxSetErrorLogPath(dir.u16("missing/dir/error.log"));
    // The reader is opened without blocking so the test itself does not stall; the logger has to
    // refuse the FIFO as not a regular file.
    ASSERT_EQ(mkfifo((dir.path() / "debug.log").c_str(), 0600), 0);
    const int reader = open((dir.path() / "debug.log").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    testing::internal::CaptureStderr();
    GxWriteErrorLog(u"lost\n");
    GxWriteErrorLog(u"lost\n");
    GxWriteDebugLog(u"lost\n");
    GxWriteDebugLog(u"lost\n");
    const std::string said = testing::internal::GetCapturedStderr();
    char byte;
    EXPECT_LE(read(reader, &byte, 1), 0) << "nothing went into the FIFO";
    close(reader);
    EXPECT_EQ(GxGetErrorCount(), 2) << "the lines still count";
    // Two writes to each of two bad paths, yet one message per path.
    EXPECT_EQ(Count(said, "cannot be written"), 2u) << said;
    EXPECT_EQ(Count(said, dir.str() + "/missing/dir/error.log"), 1u) << said;
    EXPECT_EQ(Count(said, dir.str() + "/debug.log\" cannot be written (not a regular file)"), 1u) << said;
    // Nor is it removed as the last run's log.
    GxDeleteDebugLog();
    EXPECT_TRUE(std::filesystem::is_fifo(dir.path() / "debug.log"));
    // A new path is tried, and said, anew.
    testing::internal::CaptureStderr();
    GxSetErrorLogPath(dir.u16("error.log"));
    GxWriteErrorLog(u"kept\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // Two signature bytes plus six characters, "kept\r\n", at two bytes each.
    EXPECT_EQ(file("error.log").size(), 2u + 2 * 6);
}

TEST_F(Logs, LinesFromBeforeTheLogFolderReachItOnceKnown) {
    GxSetErrorLogPath(u"");
    GxSetDebugLogPath(u"");
    // While lines are held they are counted and heard at once, but no file is touched until the
    // release.
    GxHoldLogLines();
    GxWriteErrorLog(u"Error/early\n");
    GxWriteDebugLog(u"script says\n");
    GxWriteErrorLogA("Error/%s\n", "narrow");
    // The path is known, but the last run's log may still be deleted: the
    // lines wait until the hold ends, in their order.
    GxSetErrorLogPath(dir.u16("error.log"));
    GxWriteWarningLog(u"Warning/later\n");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "error.log"));
    EXPECT_EQ(GxGetErrorCount(), 3) << "counted at once";
    EXPECT_EQ(rec.lines.size(), 4u) << "heard at once";
    testing::internal::CaptureStderr();
    GxReleaseHeldLogLines();
    // The debug path is still empty when the hold ends, so that held line goes to standard error.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "script says\n")
        << "a log without a path gives its lines to standard error";
    const std::vector<unsigned char> want = Signed(u"Error/early\r\nError/narrow\r\nWarning/later\r\n");
    EXPECT_EQ(file("error.log"), want);
    GxReleaseHeldLogLines();
    GxWriteErrorLog(u"x");
    // "x" has no newline, so it adds exactly its two bytes.
    EXPECT_EQ(file("error.log").size(), want.size() + 2) << "written at once after the hold";

    // What does not fit is dropped, and the drop is noted.
    std::filesystem::remove(dir.path() / "error.log");
    GxHoldLogLines();
    const std::u16string line = std::u16string(999, u'a') + u"\n";
    for (int i = 0; i < 300; ++i) GxWriteDebugLog(u"%s", line);
    GxSetDebugLogPath(dir.u16("debug.log"));
    GxReleaseHeldLogLines();
    // Each held line is 999 'a' plus CRLF, 1001 characters; 262 lines fit and 300 − 262 = 38 are
    // dropped, the number the warning must give.
    EXPECT_EQ(file("debug.log").size(), 2u + 262u * 1001u * 2u);
    EXPECT_EQ(file("error.log"),
              Signed(u"Warning/GxLog 38 lines from before the log folder was known were dropped\r\n"));
}

TEST_F(Logs, TheListenerGetsAtMost1023CharactersTheNarrowWriterCutsBeforeWritingAnywhere) {
    // The narrow bytes must reach the listener as the one character ソ.
    GxWriteErrorLogA("Error/%s key=%s\n", "GxContentReaderBinary", "\x83\x5C");
    ASSERT_EQ(rec.lines.size(), 1u);
    EXPECT_EQ(rec.lines[0].text, u"Error/GxContentReaderBinary key=ソ\n");
    EXPECT_EQ(GxGetErrorCount(), 1);
    std::string longNarrow(2000, 'z');
    GxWriteErrorLogA("%s", longNarrow);
    EXPECT_EQ(rec.lines[1].text, std::u16string(1023, u'z'));
    std::vector<unsigned char> f = file("error.log");
    // The narrow line was cut to 1023 characters before it was written, and since the cut removed
    // any newline, no CRLF follows it.
    EXPECT_EQ(f.size(), 2u + 2 * std::u16string(u"Error/GxContentReaderBinary key=ソ\r\n").size() + 1023u * 2);
    // A wide line reaches the listener cut to 1023 characters, the file whole.
    const std::u16string longText(1500, u'あ');
    GxWriteErrorLog(u"%s", longText);
    EXPECT_EQ(rec.lines[2].text, longText.substr(0, 1023));
    // The wide line is not cut in the file: 1500 characters at two bytes each.
    EXPECT_EQ(file("error.log").size(), f.size() + 1500u * 2);
}

TEST_F(Logs, LinesFromTwoThreadsNeverInterleave) {
    auto writer = [](char16_t c) {
        std::u16string line(200, c);
        for (int i = 0; i < 200; ++i) GxWriteDebugLog(u"%s\n", line);
    };
    // Only the file is checked here, so the listener is taken out of the threads' way.
    GxSetDebugListener(nullptr);
    std::thread a(writer, u'a'), b(writer, u'b');
    a.join();
    b.join();
    std::vector<unsigned char> f = file("debug.log");
    // 400 lines of 200 characters plus CRLF, two bytes each, after the signature.
    ASSERT_EQ(f.size(), 2u + 400u * 202u * 2u);
    for (size_t line = 0; line < 400; ++line) {
        // Each line takes 202 × 2 = 404 bytes; the low byte of every unit must match the first, so
        // a line never mixes 'a' and 'b'.
        size_t at = 2 + line * 404;
        unsigned char c = f[at];
        for (size_t k = 0; k < 200; ++k) ASSERT_EQ(f[at + 2 * k], c) << "line " << line;
        // CR and LF sit right after the 200 characters, at byte offsets 400 and 402 of the line.
        ASSERT_EQ(f[at + 400], '\r');
        ASSERT_EQ(f[at + 402], '\n');
    }
}

} // namespace
