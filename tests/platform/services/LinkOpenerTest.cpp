/*
 * Checks which links are handed to the desktop's xdg-open, what the player and the log learn when
 * one is not, and how ProcessLauncher starts a program and reports its end. Each test puts a
 * temporary folder holding a script on PATH, so a real child process runs and the arguments it got
 * can be read back. Children run beside the test, which is why waitAll() comes before any look at
 * recorded calls or an exit status. PATH, the settings and the player notices are shared by the
 * whole process, hence the resets and clears.
 */
#include "StubProgram.h"

#include "platform/core/Settings.h"
#include "platform/io/PlayerNotices.h"
#include "platform/services/DesktopLinkOpener.h"
#include "platform/services/DesktopReviewPrompt.h"
#include "platform/services/ProcessLauncher.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace updraft;
using updraft::test::LogCapture;
using updraft::test::ScopedEnv;
using updraft::test::StubProgram;
using updraft::test::TempDir;

namespace {

// A stub xdg-open first on PATH records what the desktop opener was asked to open.
class DesktopLinks : public ::testing::Test {
protected:
    // The folder goes in front of the old PATH, so the script is found before an installed
    // xdg-open.
    DesktopLinks()
        : stub(bin.path(), "xdg-open"),
          path("PATH", bin.path().string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "")) {}
    // One test sets review_url in the shared settings; without the reset it would carry over to
    // later tests in this process.
    void TearDown() override { Settings::instance().reset(); }

    // Members are built from top to bottom: the folder before the script and PATH that use it, the
    // launcher before the opener that is given it.
    TempDir bin;
    StubProgram stub;
    ScopedEnv path;
    ProcessLauncher launcher;
    DesktopLinkOpener opener{launcher};
};

TEST_F(DesktopLinks, onlyHttpAndHttpsLinksReachTheOpener) {
    struct Case {
        const char* url;
        bool opens;
        const char* notice; // the player notice's tag, for a link that does not open
        const char* reason;
    };
    const Case cases[] = {
        {"https://updraft.example/policy", true, "", "a web page"},
        {"http://127.0.0.1:8787/terms?lang=fr&x=%20", true, "", "plain http, a port, a query"},
        {"file:///etc/passwd", false, "notice.linkFailed", "a local file"},
        {"javascript:alert(1)", false, "notice.linkFailed", "a script"},
        {"--help", false, "notice.linkFailed", "an option of the opener"},
        {"https://", false, "notice.linkFailed", "no host"},
        {"https:///path", false, "notice.linkFailed", "no host before the path"},
        {"https://a.example/x y", false, "notice.linkFailed", "a space would read as two arguments elsewhere"},
        {"https://a.example/\n--x", false, "notice.linkFailed", "a control character"},
        {"HTTPS://a.example", false, "notice.linkFailed", "schemes are written in lower case"},
        {"", false, "notice.linkMissing", "no link set: the operator has not filled the setting"},
    };
    LogCapture log;
    std::vector<std::vector<std::string>> expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        // Without these clears, a log line or notice from the case before would count for this
        // one.
        log.clear();
        PlayerNotices::clear();
        EXPECT_EQ(opener.openLink(c.url), c.opens);
        EXPECT_EQ(log.contains("refused to open") || log.contains("no link is set"), !c.opens) << "a refusal is logged";
        std::vector<PlayerNotice> notices = PlayerNotices::takeAll();
        if (c.opens) {
            expected.push_back({c.url});
            EXPECT_TRUE(notices.empty());
        } else {
            // ASSERT, because reading notices[0] from an empty list would be undefined.
            ASSERT_EQ(notices.size(), 1u) << "the player is told on screen";
            EXPECT_EQ(notices[0].tag, c.notice);
        }
    }
    // The scripts write their record while they run, so reading it earlier could miss a call.
    launcher.waitAll();
    // The openers run side by side, so they may finish in either order.
    std::vector<std::vector<std::string>> calls = stub.calls();
    std::sort(calls.begin(), calls.end());
    // The http link sorts before the https one, as ':' comes before 's': the reverse of the table.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(calls, expected) << "each link is the opener's one argument, as it is";
}

TEST(DesktopLinkOpener, anOpenerThatFailsTellsThePlayer) {
    TempDir bin;
    StubProgram failing(bin.path(), "xdg-open", 4);
    ScopedEnv path("PATH", bin.path().string());
    ProcessLauncher launcher;
    DesktopLinkOpener opener{launcher};
    PlayerNotices::clear();
    EXPECT_TRUE(opener.openLink("https://updraft.example/policy")) << "handed to the desktop";
    // The script's exit status 4 is known only when it ends, so openLink() has already returned
    // true and the failure arrives as a notice.
    launcher.waitAll();
    std::vector<PlayerNotice> notices = PlayerNotices::takeAll();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].tag, "notice.linkFailed");
    EXPECT_EQ(notices[0].kind, NoticeKind::Failed);

    // Hides the script from the lookup, so this time the launch itself fails and openLink()
    // returns false at once, with no wait needed.
    ScopedEnv noOpener("PATH", (bin.path() / "empty").string());
    EXPECT_FALSE(opener.openLink("https://updraft.example/policy")) << "no xdg-open at all";
    EXPECT_EQ(PlayerNotices::takeAll().size(), 1u);
}

TEST_F(DesktopLinks, reviewPromptOpensTheStorePageOfTheSettings) {
    Settings::instance().set("review_url", "https://store.updraft.example/app");
    DesktopReviewPrompt prompt(opener);
    prompt.requestReview();
    // The same prompt object must see this change, so the address is read at each request and not
    // kept from the first.
    Settings::instance().set("review_url", "market://details");
    LogCapture log;
    prompt.requestReview();
    launcher.waitAll();
    EXPECT_EQ(stub.calls(), (std::vector<std::vector<std::string>>{{"https://store.updraft.example/app"}}));
    EXPECT_TRUE(log.contains("refused to open"));
}

TEST(ProcessLauncher, reportsAMissingProgramAndTheExitStatus) {
    TempDir bin;
    StubProgram failing(bin.path(), "failing-helper", 3);
    ScopedEnv path("PATH", bin.path().string());
    ProcessLauncher launcher;
    EXPECT_NE(launcher.launch({"no-such-helper"}), "");
    // Starts at a value other than 3, so the check below also proves that the callback ran.
    int status = -2;
    EXPECT_EQ(launcher.launch({"failing-helper", "a b", "$(touch x)"}, [&](int s) { status = s; }), "");
    launcher.waitAll();
    EXPECT_EQ(status, 3);
    EXPECT_EQ(failing.calls(), (std::vector<std::vector<std::string>>{{"a b", "$(touch x)"}}))
        << "arguments reach the program untouched, no shell reads them";
    // Had a shell expanded the second argument, touch would have left a file x in the current
    // folder.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / "x"));
}

} // namespace
