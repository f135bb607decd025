// The trap around the plug-in's own X requests, in a process whose handler
// is the host's: the errors of the connection it holds are its own; an
// error of a request made on that connection before it began, of another
// connection (on this thread or another), and every error after it ended
// reach the host's handler, which is the process's handler again at the end.
#include "window/XErrorTrap.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <mutex>
#include <thread>
#include <vector>

namespace
{
std::mutex seenLock;
std::vector<Display*> seenOn; // the connection of each error the host's handler saw, in order

int hostHandler (Display* display, XErrorEvent*)
{
    const std::scoped_lock hold (seenLock);
    seenOn.push_back (display);
    return 0;
}

std::vector<Display*> seen()
{
    const std::scoped_lock hold (seenLock);
    return seenOn;
}

// A request the server answers with an error (no window has id 0).
void failingRequest (Display* display) { XMapWindow (display, 0); }
} // namespace

TEST (XErrorTrap, KeepsItsConnectionsErrorsAndPassesOnEveryOther)
{
    ASSERT_NE (XInitThreads(), 0);
    Display* const plugIns = XOpenDisplay (nullptr);
    Display* const hosts = XOpenDisplay (nullptr);
    ASSERT_NE (plugIns, nullptr);
    ASSERT_NE (hosts, nullptr);
    XSetErrorHandler (hostHandler);

    failingRequest (plugIns); // not answered yet when the trap begins
    Display* threads = nullptr;
    {
        const TLMXErrorTrap trap (plugIns);
        EXPECT_EQ (seen(), std::vector<Display*> { plugIns }) << "the error of the request made before";
        failingRequest (plugIns);
        XSync (plugIns, False);
        failingRequest (hosts);
        XSync (hosts, False);
        std::thread ([&threads] {
            threads = XOpenDisplay (nullptr);
            if (threads == nullptr)
                return;
            failingRequest (threads);
            XSync (threads, False);
        }).join();
        ASSERT_NE (threads, nullptr);
        failingRequest (plugIns); // answered as the trap ends
    }
    EXPECT_EQ (XSetErrorHandler (hostHandler), &hostHandler) << "the host's handler is the process's again";
    failingRequest (plugIns);
    XSync (plugIns, False);
    EXPECT_EQ (seen(), (std::vector<Display*> { plugIns, hosts, threads, plugIns }));
    XCloseDisplay (threads);
    XCloseDisplay (hosts);
    XCloseDisplay (plugIns);
}
