#pragma once

/**
 * Keeps the X errors of the plug-in's own requests on one connection from
 * the process's X error handler, which belongs to the host: Xlib's default
 * handler, and the handlers of the toolkits many hosts are built on, end the
 * process on any error. An X server without the OpenGL a request asks for
 * answers such requests with an error, and the window only needs to learn
 * that the request failed.
 *
 * The handler is one per process, and the host's other threads and
 * connections go on meanwhile. So the trap holds the connection's lock for
 * its whole life (no other thread's request can go out on it), first waits
 * until the server has answered every request made before (their errors
 * reach the host's handler, as they would have), and then installs a
 * handler that keeps the errors of that connection and passes every other
 * one (another connection's, from any thread) to the handler it replaced.
 * At its end it waits for the answers to the requests made meanwhile and
 * puts the replaced handler back.
 *
 * One trap at a time in the process: a second waits for the first to end.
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
        meanwhile, puts the replaced handler back and unlocks the
        connection. */
    ~TLMXErrorTrap();

    TLMXErrorTrap (const TLMXErrorTrap&) = delete;
    TLMXErrorTrap& operator= (const TLMXErrorTrap&) = delete;

private:
    void* const display;
};
