#pragma once

#include <array>

/**
 * Keeps the X errors of the plug-in's own requests on one connection from
 * the process's X error handler, which belongs to the host: Xlib's default
 * handler, and the handlers of the toolkits many hosts are built on, end the
 * process on any error. An X server without the OpenGL a request asks for
 * answers such requests with an error, and the window only needs to learn
 * that the request failed.
 *
 * The process's handler is never touched: other threads (the host's, an
 * OpenGL driver's, another plug-in's) may swap it at any moment, and a
 * handler of ours left in its place would outlive the plug-in. Instead the
 * trap takes the errors on the connection itself, before Xlib reaches for
 * the process's handler (the connection's wire-to-error hooks, one per
 * error code). It holds the connection's lock for its whole life, so no
 * other thread's Xlib request goes out on it meanwhile, and first waits
 * until the server has answered every request made before (their errors
 * reach the host's handler, as they would have). Errors on other
 * connections never pass through it. At its end it waits for the answers
 * to the requests made meanwhile and puts the connection's hooks back,
 * but for any a library set meanwhile. (A request another thread sends
 * through XCB on the same connection while the trap lasts is not held
 * back by the lock: on the toolkit's connection those are the plug-in's
 * own render threads', whose errors are then kept too.)
 *
 * Message thread.
 */
class TLMXErrorTrap
{
public:
    /** `display`: the connection (an Xlib `Display*`) whose errors are kept;
        null makes the trap do nothing. Locks the connection and waits for
        the server to answer every request made on it so far. */
    explicit TLMXErrorTrap (void* display);
    /** Waits for the server to answer the requests made on the connection
        meanwhile, puts its hooks back and unlocks it. */
    ~TLMXErrorTrap();

    TLMXErrorTrap (const TLMXErrorTrap&) = delete;
    TLMXErrorTrap& operator= (const TLMXErrorTrap&) = delete;

private:
    void* const display;
    /** The connection's hooks the trap replaced, by error code (as
        untyped function pointers: Xlib's types stay out of this header). */
    std::array<void (*)(), 256> replaced {};
};
