// Opening the product's pages: which addresses are opened at all, and how
// the opener program is started (a stub on PATH, never a browser).
#include "KRTLinkOpener.h"

#include "KRTProductLinks.h"
#include "OpenerStub.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace
{
// The product page address; most cases below are built by adding a path, a query or a suffix to
// it.
const juce::String page = KRTProductLinks::productPage;
}

TEST (LinkOpener, OnlyTheProductsOwnAddressesAreOpened)
{
    std::vector<std::vector<std::string>> started;
    KRTLinkOpener opener;
    // The spawner is swapped for a recorder that keeps each argument list and reports success, so
    // no process starts and each case can check whether open() reached the spawner at all.
    opener.spawner = [&started] (const std::vector<std::string>& arguments) {
        started.push_back (arguments);
        return true;
    };
    // Accepted: the manual, a manual anchor, and the product page in its long and short forms with
    // a path or query. Rejected: another host, a suffix that extends the host name, a space, shell
    // characters, quotes, a newline, a non-ASCII letter, a file address, option-like text, an
    // empty string, and a path of maxLength letters after the page, which is longer than
    // maxLength.
    const std::vector<std::pair<juce::String, bool>> cases {
        { KRTProductLinks::manualAt ("TargetLUFS"), true },
        { KRTProductLinks::manual(), true },
        { page + "/3.9.4?tl=-14&ugt=500", true },
        { page, true },
        { juce::String (KRTProductLinks::productPageShort) + "/3.9.4", true },
        { "http://www.tallowmere.com/quarvel/manual/3.9", false },
        { page + "evil.example/", false },
        { page + ".evil.example/", false },
        { page + "/a b", false },
        { page + "/$(reboot)", false },
        { page + "/`reboot`", false },
        { page + "/a|b;c", false },
        { page + "/'; reboot '", false },
        { page + "/\"x\"", false },
        { page + "/\nx", false },
        { page + "/" + juce::String::charToString (0x00E9), false },
        { "file:///etc/passwd", false },
        { "--help", false },
        { {}, false },
        { page + "/" + juce::String::repeatedString ("a", KRTProductLinks::maxLength), false },
    };
    for (const auto& [url, opens] : cases)
    {
        // Cleared for each case, so a rejected address is judged only by what its own call
        // started.
        started.clear();
        EXPECT_EQ (opener.open (url), opens) << url;
        if (opens)
        {
            ASSERT_EQ (started.size(), 1u);
            // An accepted address is started as exactly two arguments, the opener's name and the
            // address unchanged, with no shell in between to quote for.
            EXPECT_EQ (started[0], (std::vector<std::string> { "xdg-open", url.toStdString() }));
        }
        else
        {
            EXPECT_TRUE (started.empty()) << url;
        }
    }
}

TEST (LinkOpener, TheOpenerStartsWithoutAShellOrOurFilesAndIsReaped)
{
    OpenerStub stub;
    // The stub must be in place first; otherwise the real opener on PATH would run.
    ASSERT_TRUE (stub.ready);
    const int leak = ::open ("/dev/null", O_RDONLY); // no close-on-exec: only the opener's closing keeps it out
    ASSERT_GE (leak, 3);
    // The descriptor's number goes into the environment as LEAK_FD, which the started child
    // inherits.
    setenv ("LEAK_FD", std::to_string (leak).c_str(), 1);
    const juce::String url = page + "/3.9.4?tl=-14&ugt=500";
    const bool started = KRTLinkOpener().open (url);
    ::close (leak);
    ASSERT_TRUE (started);

    EXPECT_EQ (stub.lines(), OpenerStub::startedBy (url)) << "one argument, started by us, no descriptor of ours";
    // The opener collects its child on a thread of its own: wait for that,
    // however loaded the machine (the bound only ends a hang).
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (30);
    while (KRTLinkOpener::unreapedChildren() > 0 && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    EXPECT_EQ (KRTLinkOpener::unreapedChildren(), 0) << "the child is collected";
}

TEST (LinkOpener, AMissingOpenerIsSilent)
{
    // PATH is saved (as empty if it is unset) and put back afterwards, so later tests still find
    // their programs.
    const std::string oldPath = std::getenv ("PATH") != nullptr ? std::getenv ("PATH") : "";
    setenv ("PATH", "/nonexistent", 1);
    // With PATH pointing only at a folder that does not exist, the opener cannot be found, and
    // open() reports false.
    EXPECT_FALSE (KRTLinkOpener().open (KRTProductLinks::manual()));
    setenv ("PATH", oldPath.c_str(), 1);
}
