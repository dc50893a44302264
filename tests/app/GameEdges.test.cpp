// The edges a user touches: options naming things that do not exist, the
// output folder of a play, two games on one save folder, unwritable folders.
#include "PlayRun.h"
#include "support/Eventually.h"
#include "support/TempDir.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace
{

namespace fs = std::filesystem;

void putText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

size_t linesOf(const std::string& text)
{
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

/// Whether another process holds the lock on `file` (false when it is free or missing).
bool heldByAnother(const std::string& file)
{
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0;
    close(fd);
    return held;
}

const char* const kOneWaitPlay = "wait 1\n";

} // namespace

// A user's folder given as --out is refused, whatever it holds; nothing in it is touched.
TEST(GameEdges, OutRefusesAFolderNoPlayMade)
{
    test::TempDir dir;
    putText(dir.file("short.play"), kOneWaitPlay);
    const std::string mine = dir.file("mine");
    fs::create_directories(mine + "/documents");
    putText(mine + "/documents/letter.txt", "keep me");
    fs::create_symlink(dir.file("mine"), dir.file("link"));

    for (const std::string& out : {mine, dir.file("link"), dir.file("link/")})
    {
        std::string output;
        EXPECT_EQ(test::runPlay("--script " + dir.file("short.play") + " --out " + out, output), 2) << output;
        EXPECT_EQ(linesOf(output), 1u) << output;
        EXPECT_NE(output.find("game: the output folder " + out), std::string::npos) << output;
    }
    EXPECT_EQ(test::fileBytes(mine + "/documents/letter.txt"), "keep me");
    EXPECT_FALSE(fs::exists(mine + "/caches"));
}

// A play empties only its own folders: links planted in their place are removed, never followed.
TEST(GameEdges, OutNeverFollowsALinkOutOfIt)
{
    test::TempDir dir;
    putText(dir.file("short.play"), kOneWaitPlay);
    const std::string out = dir.file("out");
    std::string output;
    ASSERT_EQ(
        test::runPlay("--script " + dir.file("short.play") + " --out " + out + " --scene PlaceholderLayer", output), 0)
        << output;

    fs::create_directories(dir.file("user/documents"));
    putText(dir.file("user/documents/letter.txt"), "keep me");
    putText(dir.file("user/notes.txt"), "keep me too");
    fs::remove_all(out + "/documents");
    fs::remove_all(out + "/caches");
    fs::create_symlink(dir.file("user/documents"), out + "/documents");
    fs::create_directories(out + "/caches");
    fs::create_symlink(dir.file("user"), out + "/caches/up");

    output.clear();
    EXPECT_EQ(
        test::runPlay("--script " + dir.file("short.play") + " --out " + out + " --scene PlaceholderLayer", output), 0)
        << output;
    EXPECT_EQ(test::fileBytes(dir.file("user/documents/letter.txt")), "keep me");
    EXPECT_EQ(test::fileBytes(dir.file("user/notes.txt")), "keep me too");
    EXPECT_FALSE(fs::is_symlink(out + "/documents"));
    EXPECT_TRUE(fs::is_directory(out + "/documents"));
}

// Each wrong name or path stops before the first frame: exit 2 and one line naming it.
TEST(GameEdges, WrongNamesAndPathsExitTwoWithOneLine)
{
    test::TempDir dir;
    putText(dir.file("short.play"), kOneWaitPlay);
    putText(dir.file("open.play"), "wait 1\nopen NoSuchScreen\n");
    putText(dir.file("text.json"), "not json at all\n");
    fs::create_directories(dir.file("saves"));
    putText(dir.file("saves/record.svd"), "kept");
    fs::create_directories(dir.file("played/documents"));
    putText(dir.file("played/.game-play"), "");
    putText(dir.file("played/documents/record.svd"), "kept");
    // The executable alone, away from its resources (a hard link: /proc/self/exe names the link's folder).
    fs::create_directories(dir.file("bin"));
    std::error_code failure;
    fs::create_hard_link(GAME_EXECUTABLE, dir.file("bin/game"), failure);
    if (failure)
        fs::copy_file(GAME_EXECUTABLE, dir.file("bin/game"));

    struct Case
    {
        std::string arguments;
        std::string line; // the start of the one line on the output
    } cases[] = {
        {"--exit-at-scene NoSuchScene --frames 5", "game: the game has no screen named NoSuchScene (--exit-at-scene)"},
        {"--scene NoSuchScene --frames 5", "game: the game has no screen named NoSuchScene (--scene)"},
        {"--script " + dir.file("open.play"), dir.file("open.play") + ":2: the game has no screen named NoSuchScreen"},
        {"--resources " + dir.file("missing") + " --frames 5",
         "game: the resource folder " + dir.file("missing") + " does not exist"},
        {"--services " + dir.file("missing.json") + " --frames 5",
         "game: the services settings " + dir.file("missing.json") + " cannot be read"},
        {"--services " + dir.file("text.json") + " --frames 5",
         "game: the services settings " + dir.file("text.json") + " are not a JSON object"},
        {"--screenshot " + dir.file("missing/shot.png") + " --frames 5",
         "game: the folder of --screenshot " + dir.file("missing/shot.png")},
        {"--script " + dir.file("short.play") + " --saves " + dir.file("missing"),
         "game: the save folder " + dir.file("missing") + " does not exist"},
        {"--frames ten", "game: --frames needs a whole number (see game --help)"},
        {"--services " + dir.path() + " --frames 5", "game: the services settings " + dir.path() + " cannot be read"},
        {"--screenshot " + dir.path() + " --frames 5", "game: --screenshot " + dir.path() + " is a folder"},
        // A copy of a folder into its own inside never ends.
        {"--script " + dir.file("short.play") + " --saves " + dir.file("saves") + " --out " + dir.file("saves/out"),
         "game: the output folder " + dir.file("saves/out") + " lies in the save folder " + dir.file("saves")},
        {"--script " + dir.file("short.play") + " --saves " + dir.file("played/documents") + " --out " +
             dir.file("played"),
         "game: the save folder " + dir.file("played/documents") + " lies in the play's own save or caches folder"},
    };
    for (const Case& c : cases)
    {
        std::string output;
        EXPECT_EQ(test::runGameHeadless(c.arguments, output), 2) << c.arguments << "\n" << output;
        EXPECT_EQ(output.rfind(c.line, 0), 0u) << c.arguments << "\n" << output;
        EXPECT_EQ(linesOf(output), 1u) << c.arguments << "\n" << output;
    }

    // Refused before anything was made or emptied.
    EXPECT_FALSE(fs::exists(dir.file("saves/out")));
    EXPECT_EQ(test::fileBytes(dir.file("saves/record.svd")), "kept");
    EXPECT_EQ(test::fileBytes(dir.file("played/documents/record.svd")), "kept");

    std::string output;
    const std::string moved = dir.file("bin/game") + " --frames 5 2>&1";
    FILE* pipe = popen(("env -u DISPLAY -u WAYLAND_DISPLAY " + moved).c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[512];
    while (fgets(buffer, sizeof(buffer), pipe))
        output += buffer;
    const int status = pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << output;
    EXPECT_EQ(output, "game: no resource folder beside the game (" + dir.file("bin/resources") +
                          "); give one with --resources DIR\n");
}

// A second game on a save folder in use stops with one line; a killed game's lock does not outlive it.
TEST(GameEdges, SecondGameOnOneSaveFolderStopsAndAKilledOneBlocksNothing)
{
    test::TempDir dir;
    // The first frame's picture says the first game is under way (it locks its folder before any frame).
    putText(dir.file("long.play"), "screenshot ready no-layout-check\nwait 100000000\n");
    putText(dir.file("short.play"), kOneWaitPlay);
    const std::string out = dir.file("out");
    const std::string marker = out + "/.game-play";

    // The first game plays on until it is killed.
    const std::string command = "exec env -u DISPLAY -u WAYLAND_DISPLAY " + std::string(GAME_EXECUTABLE) +
                                " --script " + dir.file("long.play") + " --out " + out + " --scene PlaceholderLayer" +
                                test::kPlayDrawing + " >" + dir.file("first.log") + " 2>&1";
    const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
    pid_t first = 0;
    ASSERT_EQ(posix_spawn(&first, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    // Whatever fails below, the first game does not outlive the test.
    struct Reaper
    {
        pid_t& pid;
        ~Reaper()
        {
            if (pid > 0 && kill(pid, SIGKILL) == 0)
                waitpid(pid, nullptr, 0);
        }
    } reaper{first};
    // Until it has drawn (or ends, which fails below).
    int status = 0;
    bool ended = false;
    const bool drawn = test::eventually(
        [&]
        {
            if (waitpid(first, &status, WNOHANG) == first)
            {
                first = 0;
                ended = true;
            }
            return ended || fs::exists(out + "/ready.png");
        });
    ASSERT_FALSE(ended) << test::fileBytes(dir.file("first.log"));
    ASSERT_TRUE(drawn) << test::fileBytes(dir.file("first.log"));
    EXPECT_TRUE(heldByAnother(marker));

    std::string output;
    EXPECT_EQ(test::runPlay("--script " + dir.file("short.play") + " --out " + out, output), 2) << output;
    EXPECT_EQ(output, "game: the output folder " + out + " is in use by another game; close that one first\n");

    ASSERT_EQ(kill(first, SIGKILL), 0);
    ASSERT_EQ(waitpid(first, &status, 0), first);
    first = 0;
    output.clear();
    EXPECT_EQ(
        test::runPlay("--script " + dir.file("short.play") + " --out " + out + " --scene PlaceholderLayer", output), 0)
        << output;

    // A plain run's save folder, held by another process, likewise.
    const std::string saves = dir.file("saves");
    fs::create_directories(saves);
    const int fd = open((saves + "/.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    const std::string environment = "ENGINE_WRITABLE_DIR=" + saves + " ENGINE_CACHES_DIR=" + dir.file("caches");
    output.clear();
    EXPECT_EQ(test::runGameHeadless("--frames 2 --scene PlaceholderLayer", output, environment), 2) << output;
    EXPECT_EQ(output, "game: the save folder " + saves + "/ is in use by another game; close that one first\n");
    close(fd);
    output.clear();
    EXPECT_EQ(test::runGameHeadless("--frames 2 --scene PlaceholderLayer", output, environment), 0) << output;
}

// A failed play names the folder it leaves behind.
TEST(GameEdges, FailedPlaySaysWhereItsOutputIsKept)
{
    test::TempDir dir;
    putText(dir.file("fail.play"), "wait 1\nexpect-scene NoSuchScene\n");
    std::string output;
    EXPECT_EQ(
        test::runPlay("--script " + dir.file("fail.play") + " --out " + dir.file("out") + " --scene PlaceholderLayer",
                      output),
        1);
    EXPECT_NE(output.find("game: " + dir.file("fail.play") + " failed; its output is kept in " + dir.file("out/")),
              std::string::npos)
        << output;
}

// An unwritable caches folder is one warning, not one per record; an unwritable save folder one line.
TEST(GameEdges, UnwritableFoldersSaySoOnce)
{
    test::TempDir dir;
    putText(dir.file("file"), "");
    fs::create_directories(dir.file("saves"));
    std::string output;
    const std::string environment =
        "ENGINE_WRITABLE_DIR=" + dir.file("saves") + " ENGINE_CACHES_DIR=" + dir.file("file/caches");
    EXPECT_EQ(test::runGameHeadless("--frames 30 --clock stepped --scene PlaceholderLayer", output, environment), 0)
        << output;
    size_t warnings = 0;
    for (size_t at = output.find("warning: "); at != std::string::npos; at = output.find("warning: ", at + 1))
        ++warnings;
    EXPECT_EQ(warnings, 1u) << output;
    EXPECT_NE(output.find("warning: Services: cannot write " + dir.file("file/caches")), std::string::npos) << output;

    // A save folder that cannot be made stops the game before it starts: its progress could not be kept.
    output.clear();
    const std::string unwritable =
        "ENGINE_WRITABLE_DIR=" + dir.file("file/saves") + " ENGINE_CACHES_DIR=" + dir.file("caches");
    EXPECT_EQ(test::runGameHeadless("--frames 30 --scene PlaceholderLayer", output, unwritable), 2) << output;
    EXPECT_EQ(output.rfind("game: cannot make the save folder " + dir.file("file/saves/") + ": ", 0), 0u) << output;
    EXPECT_EQ(linesOf(output), 1u) << output;
}

// Temporary files that kills left mid-save are cleared at the next start, from the game's own folders and of
// the files it writes only: nothing a link planted there leads to, nothing named like them elsewhere, and no
// other file's (a save folder set to a shared place holds the user's files too).
TEST(GameEdges, StartClearsTheTemporaryFilesKillsLeftAndNothingElse)
{
    test::TempDir dir;
    const std::string saves = dir.file("saves/");
    const std::string caches = dir.file("caches/");
    const std::string user = dir.file("user/");
    const std::string staging = saves + "com.example.aquarium.ContentSync/";
    for (const std::string& folder : {staging, caches + "shares/", caches + "services/", user + "documents/"})
        fs::create_directories(folder);
    const std::vector<std::string> leftovers = {
        saves + "com.example.aquarium.GameData.svd.tmp-a1B2c3", saves + "UserDefault.plist.tmp-Q9w8E7",
        staging + "com.example.aquarium.SerifuItem.plist.tmp-zzzzzz", caches + "services/notifications.json.tmp-AAAAAA",
        caches + "shares/share-1.txt.tmp-x1y2z3"};
    for (const std::string& path : leftovers)
        putText(path, "half a save");
    const std::vector<std::string> kept = {user + "photo.png.tmp-a1B2c3",
                                           user + "documents/letter.txt.tmp-a1B2c3",
                                           saves + "documents/letter.txt.tmp-a1B2c3",
                                           saves + "com.example.aquarium.up.tmp-a1B2c3",
                                           saves + "notes.txt.tmp-a1B2c3",
                                           caches + "notifications.json.tmp-a1B2c3"};
    putText(user + "photo.png.tmp-a1B2c3", "keep me");
    putText(saves + "notes.txt.tmp-a1B2c3", "keep me");
    putText(caches + "notifications.json.tmp-a1B2c3", "keep me");
    putText(user + "documents/letter.txt.tmp-a1B2c3", "keep me");
    fs::create_symlink(user + "documents", saves + "documents");
    fs::create_symlink(user + "photo.png.tmp-a1B2c3", saves + "com.example.aquarium.up.tmp-a1B2c3");
    fs::create_symlink(user, caches + "shared-with-user");

    std::string output;
    const std::string environment = "ENGINE_WRITABLE_DIR=" + saves + " ENGINE_CACHES_DIR=" + caches;
    ASSERT_EQ(test::runGameHeadless("--frames 2 --scene PlaceholderLayer", output, environment), 0) << output;
    for (const std::string& path : leftovers)
        EXPECT_FALSE(fs::exists(path)) << path;
    for (const std::string& path : kept)
        EXPECT_EQ(test::fileBytes(path), "keep me") << path;
    EXPECT_TRUE(fs::is_symlink(saves + "com.example.aquarium.up.tmp-a1B2c3"));

    // A staging folder that is a link is not ours to clear.
    fs::remove_all(staging);
    fs::create_symlink(user + "documents", dir.file("saves/com.example.aquarium.ContentSync"));
    putText(user + "documents/com.example.aquarium.SerifuItem.plist.tmp-a1B2c3", "keep me");
    output.clear();
    ASSERT_EQ(test::runGameHeadless("--frames 2 --scene PlaceholderLayer", output, environment), 0) << output;
    EXPECT_EQ(test::fileBytes(user + "documents/com.example.aquarium.SerifuItem.plist.tmp-a1B2c3"), "keep me");
}

// Without a content server the one line says where the game asked and why it got nothing.
TEST(GameEdges, UnreachableContentServerIsNamedWithTheReason)
{
    // A bound socket that does not listen: connecting to it is refused.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    socklen_t size = sizeof(address);
    ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size), 0);
    const std::string origin = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));

    test::TempDir dir;
    std::string services = test::fileBytes(std::string(ENGINE_TEST_SOURCE_DIR) + "/app/services.default.json");
    const std::string shipped = "\"contentBaseUrl\": \"https://127.0.0.1:8443\"";
    ASSERT_NE(services.find(shipped), std::string::npos);
    services.replace(services.find(shipped), shipped.size(), "\"contentBaseUrl\": \"" + origin + "/base\"");
    putText(dir.file("services.json"), services);
    const std::string line = "ParseScene: cannot reach the content server " + origin + ": ";
    putText(dir.file("sync.play"), "expect-log \"" + line + "\" 600\n");
    std::string output;
    EXPECT_EQ(test::runPlay("--script " + dir.file("sync.play") + " --out " + dir.file("out") + " --services " +
                                dir.file("services.json"),
                            output),
              0)
        << output;
    close(fd);
    // The reason follows the address on the same line; the old bare status line is gone.
    const size_t at = output.find(line);
    ASSERT_NE(at, std::string::npos) << output;
    const std::string reason = output.substr(at + line.size(), output.find('\n', at) - at - line.size());
    EXPECT_NE(reason.find("onnect"), std::string::npos) << reason;
    EXPECT_EQ(output.find("Failed (status"), std::string::npos) << output;
}

TEST(GameEdges, HelpListsEveryScriptCommand)
{
    std::string output;
    ASSERT_EQ(test::runGameHeadless("--help", output), 0);
    for (const char* command : {"dialog-field INDEX", "type TEXT", "type-key delete|return [COUNT]", "open SCREEN"})
        EXPECT_NE(output.find(command), std::string::npos) << command;
}

// ICU and libcrypto come from the system's shared libraries, so its security updates reach the game.
TEST(GameEdges, StoreLibrariesAreTheSystemsSharedOnes)
{
    // The dynamic loader lists what the executable loads at start and exits without running it.
    FILE* pipe = popen(("LD_TRACE_LOADED_OBJECTS=1 " + std::string(GAME_EXECUTABLE) + " 2>&1").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string listed;
    char buffer[512];
    while (fgets(buffer, sizeof(buffer), pipe))
        listed += buffer;
    EXPECT_EQ(pclose(pipe), 0) << listed;
    for (const char* library : {"libicuuc.so", "libicui18n.so", "libcrypto.so"})
        EXPECT_NE(listed.find(library), std::string::npos) << library << "\n" << listed;
}
