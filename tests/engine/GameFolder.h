#pragma once
// A game folder in a scratch directory, made the working folder for the test,
// with its own documents folder, lock directory and a hand-driven clock.
#include "base/GxLog.h"
#include "engine/GxProcessState.h"
#include "io/GxFileSystem.h"
#include "platform/system/clock.h"
#include "platform/system/instance_lock.h"
#include "platform/window/event_pump.h"
#include "tools/builders/PackWriter.h"
#include "support/Processes.h"
#include "support/TempDir.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <filesystem>
#include <optional>
#include <string>

namespace proctest {

namespace fs = std::filesystem;

inline std::string ReadUtf16File(const fs::path& p) {
    const std::vector<unsigned char> b = qtest::ReadBytes(p);
    std::u16string s;
    for (size_t i = 2; i + 1 < b.size(); i += 2) s.push_back(char16_t(b[i] | (b[i + 1] << 8)));
    std::string out;
    for (char16_t c : s) {
        if (c < 0x80) out.push_back(char(c));
        else if (c < 0x800) out += {char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F))};
        else out += {char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
    }
    return out;
}

class GameFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        oldCwd_ = fs::current_path();
        game_ = temp_.path() / "game";
        fs::create_directories(game_ / "system");
        fs::create_directories(temp_.path() / "run");
        fs::create_directories(Documents());
        setenv("XDG_RUNTIME_DIR", (temp_.path() / "run").c_str(), 1);
        setenv("HOME", (temp_.path() / "home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (temp_.path() / "home" / ".config").c_str(), 1);
        fs::current_path(game_);
        // The GL drivers SDL would load keep memory the leak checker reports;
        // the software renderer shows the frames as well.
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        GxResetProcessState();
        psys::set_current_clock(&clock_);
        pwin::discard_events();
    }
    void TearDown() override {
        fs::current_path(oldCwd_);
        GxResetProcessState();
        GxSetDebugListener(nullptr);
        pwin::discard_events();
    }

    fs::path Documents() const { return temp_.path() / "home" / "Documents"; }

    // A game named title whose configuration adds the lines given; a
    // setting.ini only when settings has a value.
    void WriteGame(const std::string& title, const std::string& sysconf,
                   const std::optional<std::string>& settings = std::nullopt) {
        qtest::WriteText(game_ / "system" / "sysconf.ini",
                         "APP_TITLE=" + title + "\nAPP_SAVEDIR=Save_" + title + "\n" + sysconf);
        if (settings) qtest::WriteText(game_ / "setting.ini", *settings);
    }

    qtest::TempDir temp_;
    fs::path game_;
    fs::path oldCwd_;
    psys::manual_clock clock_;
};

// Another user holding what it could open of the save folder and its lock
// file, opened at one moment and locked (exclusive, without waiting) at a
// later one, as `flock` on a descriptor kept from before would, until this
// ends.
class Squatter {
public:
    Squatter(const fs::path& save, uid_t uid, gid_t gid, const std::vector<gid_t>& groups) {
        if (pipe(to_) != 0 || pipe(from_) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(to_[1]);
            close(from_[0]);
            if (!qtest::BecomeUser(uid, gid, groups)) _exit(100);
            const fs::path lock = save / psys::instance_lock::kFolderLockName;
            int file = open(lock.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK);
            if (file < 0) file = open(lock.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
            const int folder = open(save.c_str(), O_RDONLY | O_DIRECTORY);
            char byte = char('0' + (file >= 0) + (folder >= 0));
            if (write(from_[1], &byte, 1) != 1 || read(to_[0], &byte, 1) != 1) _exit(0);
            byte = char('0' + (file >= 0 && flock(file, LOCK_EX | LOCK_NB) == 0) +
                        (folder >= 0 && flock(folder, LOCK_EX | LOCK_NB) == 0));
            if (write(from_[1], &byte, 1) == 1) (void)!read(to_[0], &byte, 1);
            _exit(0);
        }
        close(to_[0]);
        close(from_[1]);
        char byte = '0';
        opened_ = read(from_[0], &byte, 1) == 1 ? byte - '0' : 0;
    }
    // Locks what it opened; how many of the two it holds.
    int Lock() {
        char byte = 'l';
        if (write(to_[1], &byte, 1) != 1 || read(from_[0], &byte, 1) != 1) return 0;
        return byte - '0';
    }
    int Opened() const { return opened_; }
    ~Squatter() {
        close(to_[1]);
        close(from_[0]);
        if (pid_ > 0) qtest::WaitExit(pid_);
    }
    Squatter(const Squatter&) = delete;
    Squatter& operator=(const Squatter&) = delete;

private:
    int to_[2] = {-1, -1}, from_[2] = {-1, -1};
    pid_t pid_ = -1;
    int opened_ = 0;
};

} // namespace proctest
