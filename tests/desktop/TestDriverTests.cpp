#include "DesktopTesting.h"
#include "TestDriver.h"

#include <gtest/gtest.h>

#include <glib/gstdio.h>

#include <atomic>
#include <cerrno>
#include <fstream>
#include <sstream>
#include <thread>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Velt::Platform::Desktop;
using namespace Velt::Platform::Desktop::Testing;

namespace {

// A folder of its own for each test's socket, removed with what is left in it.
class TempFolder {
public:
    TempFolder() : _path(g_dir_make_tmp("velt-driver-XXXXXX", nullptr)) {}
    ~TempFolder() {
        GDir* dir = g_dir_open(_path.c_str(), 0, nullptr);
        while (auto const* name = dir ? g_dir_read_name(dir) : nullptr)
            g_unlink((_path + "/" + name).c_str());
        if (dir)
            g_dir_close(dir);
        g_rmdir(_path.c_str());
    }
    std::string Path(std::string const& name) const { return _path + "/" + name; }

private:
    std::string _path;
};

// A client of the driver on a plain socket that never blocks, so that the test can keep the main
// loop (where the driver runs) going while it waits.
class Client {
public:
    explicit Client(std::string const& path)
        : _fd(socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        connected = connect(_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~Client() { close(_fd); }
    Client(Client const&) = delete;
    Client& operator=(Client const&) = delete;

    bool connected = false;

    // Sends all of `bytes`, running the main loop while the socket is full; false when the driver
    // closed the connection first.
    bool Send(std::string_view bytes) {
        while (!bytes.empty()) {
            auto const sent = send(_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (sent < 0 && errno != EAGAIN)
                return false;
            if (sent > 0)
                bytes.remove_prefix(static_cast<std::size_t>(sent));
            else
                g_main_context_iteration(nullptr, false);
        }
        return true;
    }

    // The next line the driver answers, without its newline; empty when none came in time.
    std::string ReadLine() {
        std::string line;
        PumpUntil([&] {
            Fill();
            auto const end = _received.find('\n');
            if (end == std::string::npos)
                return false;
            line = _received.substr(0, end);
            _received.erase(0, end + 1);
            return true;
        });
        return line;
    }

    std::string Ask(std::string const& command) {
        if (!Send(command + "\n"))
            return {};
        return ReadLine();
    }

    // Whether the driver ends the connection (in time).
    bool Ends() {
        return PumpUntil([&] {
            Fill();
            return _ended;
        });
    }

private:
    void Fill() {
        char buffer[4096];
        for (;;) {
            auto const count = recv(_fd, buffer, sizeof buffer, 0);
            if (count > 0) {
                _received.append(buffer, static_cast<std::size_t>(count));
                continue;
            }
            if (count == 0 || errno != EAGAIN)
                _ended = true;
            return;
        }
    }

    int _fd;
    std::string _received;
    bool _ended = false;
};

std::string const NoWindowState =
    R"({"ok":true,"launches":0,"activations":0,"windows":0,"window":null,"elements":[]})";

// Each test with the desktop host installed and a folder for its socket.
class TestDriverTest : public testing::Test {
protected:
    ~TestDriverTest() override { Velt::Platform::SetHost(nullptr); }

    std::shared_ptr<DesktopHost> host = InstallHost();
    TempFolder folder;
    std::string const path = folder.Path("driver.sock");
};

} // namespace

TEST_F(TestDriverTest, AnswersEachLineOfEachClient) {
    TestDriver driver(*host, path);
    Client first(path);
    Client second(path);
    ASSERT_TRUE(first.connected && second.connected);
    // Several lines in one write, a line ending in CR LF, and an unknown command.
    ASSERT_TRUE(first.Send("state\nstate\r\nfly\n"));
    EXPECT_EQ(first.ReadLine(), NoWindowState);
    EXPECT_EQ(first.ReadLine(), NoWindowState);
    EXPECT_EQ(first.ReadLine(), R"({"ok":false,"error":"unknown command: fly"})");
    EXPECT_EQ(second.Ask("state"), NoWindowState);
}

TEST_F(TestDriverTest, AClientThatReadsItsAnswersIsKeptHoweverMuchItAsks) {
    TestDriver driver(*host, path);
    Client client(path);
    ASSERT_TRUE(client.connected);
    // Answers of about a kilobyte each, asked for a hundred at a time, until more than the bound
    // on queued answers has gone through.
    std::string const command = "click " + std::string(1000, '7');
    std::string const answer =
        R"({"ok":false,"error":"element )" + command.substr(6) + R"( is not a button"})";
    std::string batch;
    for (int i = 0; i < 100; ++i)
        batch += command + "\n";
    for (std::size_t received = 0; received <= 2 * TestDriver::MaxQueuedBytes;) {
        ASSERT_TRUE(client.Send(batch)) << "dropped after " << received << " bytes";
        for (int i = 0; i < 100; ++i) {
            ASSERT_EQ(client.ReadLine(), answer) << "after " << received << " bytes";
            received += answer.size() + 1;
        }
    }
}

TEST_F(TestDriverTest, AClientThatNeverReadsIsDroppedWhileTheOthersAreStillAnswered) {
    TestDriver driver(*host, path);
    Client other(path);
    ASSERT_EQ(other.Ask("state"), NoWindowState);

    // Sends commands and never reads the answers, until the driver drops it. Should the driver
    // block on it instead, the main loop stops, and so does the driver's reading; the thread then
    // gives up and closes its end, which lets the loop go on, so that the test ends and fails
    // instead of hanging.
    std::atomic<bool> dropped = false;
    std::atomic<bool> gaveUp = false;
    std::atomic<bool> stop = false;
    std::thread flood([&] {
        int const fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            // Each answer about a kilobyte.
            std::string const commands = "click " + std::string(1000, '7') + "\n";
            auto lastSent = std::chrono::steady_clock::now();
            while (!stop && std::chrono::steady_clock::now() - lastSent < std::chrono::seconds(5)) {
                pollfd ready{fd, POLLOUT, 0};
                if (poll(&ready, 1, 100) <= 0)
                    continue;
                auto const sent =
                    send(fd, commands.data(), commands.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
                if (sent < 0 && errno != EAGAIN) {
                    dropped = true;
                    break;
                }
                if (sent > 0)
                    lastSent = std::chrono::steady_clock::now();
            }
        }
        close(fd);
        gaveUp = !dropped;
    });
    PumpUntil([&] { return dropped || gaveUp; }, std::chrono::seconds(60));
    stop = true;
    flood.join();
    EXPECT_TRUE(dropped);
    EXPECT_EQ(other.Ask("state"), NoWindowState);
}

TEST_F(TestDriverTest, ALineOverTheBoundClosesThatClientOnly) {
    TestDriver driver(*host, path);
    Client other(path);
    ASSERT_TRUE(other.connected);

    // A line of exactly the bound is still a command.
    Client longest(path);
    std::string const verb(TestDriver::MaxLineBytes, 'x');
    ASSERT_TRUE(longest.Send(verb + "\n"));
    EXPECT_EQ(longest.ReadLine(), R"({"ok":false,"error":"unknown command: )" + verb + "\"}");

    // One byte more, with or without its newline, is not.
    for (auto const& end : {std::string("\n"), std::string()}) {
        Client tooLong(path);
        tooLong.Send(std::string(TestDriver::MaxLineBytes + 1, 'x') + end);
        EXPECT_TRUE(tooLong.Ends()) << "with newline: " << !end.empty();
    }
    EXPECT_EQ(other.Ask("state"), NoWindowState);
}

TEST_F(TestDriverTest, TheSocketIsItsOwnersOnlyWhateverTheUmask) {
    auto const previous = umask(0);
    {
        TestDriver driver(*host, path);
        umask(previous);
        GStatBuf status;
        ASSERT_EQ(g_lstat(path.c_str(), &status), 0);
        EXPECT_TRUE(S_ISSOCK(status.st_mode));
        EXPECT_EQ(status.st_mode & 07777, 0600u);
        EXPECT_EQ(Client(path).Ask("state"), NoWindowState);
    }
    umask(previous);
    // Removed when the driver ends.
    EXPECT_FALSE(g_file_test(path.c_str(), G_FILE_TEST_EXISTS));
}

TEST_F(TestDriverTest, APathThatIsNotASocketIsLeftAsItIsAndNotUsed) {
    auto const file = folder.Path("notes.txt");
    ASSERT_TRUE(g_file_set_contents(file.c_str(), "keep me", -1, nullptr));
    auto const link = folder.Path("link");
    ASSERT_EQ(symlink(file.c_str(), link.c_str()), 0);
    for (auto const& target : {file, link}) {
        testing::internal::CaptureStderr();
        {
            TestDriver driver(*host, target);
            EXPECT_FALSE(Client(target).connected) << target;
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "velt-desktop: test driver cannot listen on " + target +
                      ": it exists and is not a socket (it is left as it is)\n");
        GStatBuf status;
        ASSERT_EQ(g_lstat(target.c_str(), &status), 0) << target;
        EXPECT_EQ(S_ISLNK(status.st_mode), target == link) << target;
        gchar* contents = nullptr;
        ASSERT_TRUE(g_file_get_contents(file.c_str(), &contents, nullptr, nullptr));
        EXPECT_STREQ(contents, "keep me");
        g_free(contents);
    }
}

TEST_F(TestDriverTest, ASocketLeftByAnEarlierRunIsReplaced) {
    // As a run that was killed leaves it: a socket that nobody listens on.
    int const fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(fd);
    TestDriver driver(*host, path);
    EXPECT_EQ(Client(path).Ask("state"), NoWindowState);
}

TEST_F(TestDriverTest, AnswersAreUtf8EvenWhenTheCommandIsNot) {
    TestDriver driver(*host, path);
    Client client(path);
    std::string const replacement = "\xEF\xBF\xBD";
    struct Case {
        std::string command;
        std::string shown; // as the answer's error quotes the command
    };
    Case const cases[] = {
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9"}, // UTF-8 stays as it is
        {"\xFF\xFE", replacement + replacement},                      // bytes never in UTF-8
        {"a\xC3", "a" + replacement},                                 // a cut-off sequence
        {"\xC0\xAF", replacement + replacement},                      // an overlong '/'
        {"\xED\xA0\x80", replacement + replacement + replacement},    // a surrogate
        {"\xF4\x90\x80\x80", replacement + replacement + replacement + replacement}, // > U+10FFFF
        {"\xE2\x82z", replacement + replacement + "z"},
        {std::string("n\0ul\x01", 5), "n\\u0000ul\\u0001"},
        {"q\"b\\", "q\\\"b\\\\"},
    };
    for (auto const& c : cases) {
        auto const answer = client.Ask(c.command);
        EXPECT_TRUE(g_utf8_validate(answer.data(), static_cast<gssize>(answer.size()), nullptr))
            << answer;
        EXPECT_EQ(answer, R"({"ok":false,"error":"unknown command: )" + c.shown + "\"}");
    }
    // The rest of the line after the verb is quoted the same way.
    EXPECT_EQ(client.Ask("click 4\xFF"),
              R"({"ok":false,"error":"element 4)" + replacement + R"( is not a button"})");
}
