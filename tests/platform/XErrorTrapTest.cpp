// The trap around the plug-in's own X requests, in a process whose handler
// is the host's: the errors of the connection it holds are its own, whatever
// handler the process has meanwhile; an error of a request made on that
// connection before it began, of another connection (on this thread or
// another), and every error after it ended reach the process's handler. The
// trap never touches that handler: one a thread installs while the trap
// runs (as a host or an OpenGL driver may) stays in place. The trap leaves
// the connection's own hooks as it found them, but for one a library set
// while it ran, which stays; an error of code 0 (none a server sends) still
// reaches the handler after a trap, as before any.
#include "window/XErrorTrap.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xlibint.h>

#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace
{
// Each error a handler saw: which handler (1: the host's first, 2: the one
// it installs later) and on which connection.
std::mutex seenLock;
std::vector<std::pair<int, Display*>> seenOn;

template <int Handler>
int hostHandler (Display* display, XErrorEvent*)
{
    const std::scoped_lock hold (seenLock);
    seenOn.emplace_back (Handler, display);
    return 0;
}

std::vector<std::pair<int, Display*>> seen()
{
    const std::scoped_lock hold (seenLock);
    return seenOn;
}

// A request the server answers with an error (no window has id 0).
void failingRequest (Display* display) { XMapWindow (display, 0); }
} // namespace

TEST (XErrorTrap, KeepsItsConnectionsErrorsAndLeavesTheProcesssHandlerAlone)
{
    ASSERT_NE (XInitThreads(), 0);
    Display* const plugIns = XOpenDisplay (nullptr);
    Display* const hosts = XOpenDisplay (nullptr);
    ASSERT_NE (plugIns, nullptr);
    ASSERT_NE (hosts, nullptr);
    XSetErrorHandler (hostHandler<1>);

    failingRequest (plugIns); // not answered yet when the trap begins
    Display* threads = nullptr;
    {
        const TLMXErrorTrap trap (plugIns);
        EXPECT_EQ (seen(), (std::vector<std::pair<int, Display*>> { { 1, plugIns } })) << "the error of the request made before";
        failingRequest (plugIns);
        XSync (plugIns, False);
        failingRequest (hosts);
        XSync (hosts, False);
        // Another thread makes an error on a connection of its own, then
        // installs another handler.
        std::thread ([&threads] {
            threads = XOpenDisplay (nullptr);
            if (threads == nullptr)
                return;
            failingRequest (threads);
            XSync (threads, False);
            XSetErrorHandler (hostHandler<2>);
        }).join();
        ASSERT_NE (threads, nullptr);
        failingRequest (plugIns);
        XSync (plugIns, False);
        failingRequest (plugIns); // answered as the trap ends
    }
    EXPECT_EQ (XSetErrorHandler (hostHandler<2>), &hostHandler<2>) << "the handler installed meanwhile stays";
    failingRequest (plugIns);
    XSync (plugIns, False);
    EXPECT_EQ (seen(), (std::vector<std::pair<int, Display*>> { { 1, plugIns }, { 1, hosts }, { 1, threads }, { 2, plugIns } }));
    XCloseDisplay (threads);
    XCloseDisplay (hosts);
    XCloseDisplay (plugIns);
}

namespace
{
int libraryHookCalls = 0;
Bool libraryHook (Display*, XErrorEvent*, xError*)
{
    ++libraryHookCalls;
    return True; // the handler gets the error too
}
} // namespace

TEST (XErrorTrap, LeavesTheConnectionsHooksAsItFoundThemButForOnesSetMeanwhile)
{
    Display* const plugIns = XOpenDisplay (nullptr);
    ASSERT_NE (plugIns, nullptr);
    const size_t before = seen().size();
    XSetErrorHandler (hostHandler<1>);
    {
        const TLMXErrorTrap trap (plugIns);
        XESetWireToError (plugIns, BadWindow, libraryHook);
    }
    failingRequest (plugIns);
    XSync (plugIns, False);
    EXPECT_EQ (libraryHookCalls, 1) << "the hook set while the trap ran stays";

    // An error of code 0, as Xlib would take it off the wire.
    xError zero {};
    zero.type = X_Error;
    zero.errorCode = 0;
    zero.sequenceNumber = (CARD16) LastKnownRequestProcessed (plugIns);
    LockDisplay (plugIns);
    _XError (plugIns, &zero);
    UnlockDisplay (plugIns);
    EXPECT_EQ (seen().size(), before + 2) << "the handler saw the request's error and the one of code 0";
    XCloseDisplay (plugIns);
}
