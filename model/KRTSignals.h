#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

/**
 * Placeholder N of a bound slot argument: stands for the N-th argument of an
 * emission in KRTSignals::Signal::connectWithArgs (the same meaning as
 * std::placeholders::_N, which connectWithArgs accepts too).
 */
template <int N>
struct ArgPlaceholder
{
};

namespace std
{
template <int N>
struct is_placeholder<ArgPlaceholder<N>> : integral_constant<int, N>
{
};
} // namespace std

/**
 * The signal/slot library that wires the user interface to the model.
 *
 * A Signal calls its slots synchronously on the emitting thread, in the order
 * in which they were connected. A receiver derives from Trackable: destroying it
 * cuts its connections, so no slot runs on a dead object; destroying a signal
 * cuts all of its connections, so receivers may outlive it. Slots may connect
 * and disconnect slots, destroy their own receiver or even the emitting signal
 * while an emission runs: the emission holds a reference on the link it is
 * calling and a disconnected link keeps its successor alive, so the walk always
 * continues on live memory, in connection order, calling each slot at most once.
 *
 * Threads: one signal is connected, emitted and destroyed on one thread. No
 * locks. Connecting allocates; emitting allocates nothing beyond the per-slot
 * copies of by-value arguments.
 */
namespace KRTSignals
{
class Trackable;

namespace Lib
{
/** Collector of slot results; signals of this system return nothing. */
template <typename Result>
struct CollectorDefault;

template <>
struct CollectorDefault<void>
{
};

/** Where a collector would combine slot results; the void collector only calls. */
template <typename Collector, typename Signature>
struct CollectorInvocation;

template <typename... Args>
struct CollectorInvocation<CollectorDefault<void>, void (Args...)>
{
protected:
    template <typename Slot, typename... Passed>
    static void invoke (const Slot& slot, Passed&&... args)
    {
        slot (std::forward<Passed> (args)...);
    }
};

/** Abstract handle of one connection. */
class ConnectionBase
{
public:
    virtual ~ConnectionBase() = default;

    /** Removes the connection's slot from its signal; a second call does nothing. */
    virtual void Disconnect() = 0;
};

template <typename Signature, typename Collector>
class Connection;

template <typename Signature, typename Collector>
class ProtoSignal;

/** The core of a signal: a circular, doubly linked ring of reference-counted slot links. */
template <typename Collector, typename... Args>
class ProtoSignal<void (Args...), Collector> : private CollectorInvocation<Collector, void (Args...)>
{
public:
    using CallbackFunction = std::function<void (Args...)>;

    /** One node of the ring; its address is the connection id. */
    struct SignalLink
    {
        SignalLink* next = nullptr;
        SignalLink* prev = nullptr;
        CallbackFunction slot;
        std::int32_t refCount = 1;
        /** False once disconnected: the slot is never called again. */
        bool connected = true;
        /** A disconnected link keeps its former successor alive, so that an
            emission standing on it can walk on. */
        bool holdsNext = false;

        SignalLink() = default;
        explicit SignalLink (CallbackFunction f) : slot (std::move (f)) {}
        SignalLink (const SignalLink&) = delete;
        SignalLink& operator= (const SignalLink&) = delete;

        ~SignalLink()
        {
            if (holdsNext)
                next->decref();
        }

        void incref() noexcept { ++refCount; }

        void decref() noexcept
        {
            if (--refCount == 0)
                delete this;
        }

        /** Disconnects this link: it stops calling, its neighbours are joined
            around it, and the ring's reference on it is dropped. Its own next
            pointer stays valid for a walk that still holds it. */
        void unlink() noexcept
        {
            connected = false;
            if (next != nullptr)
            {
                next->incref();
                holdsNext = true;
                next->prev = prev;
            }
            if (prev != nullptr)
                prev->next = next;
            decref();
        }

        /** Inserts a new link before this one (the head), so that it is the
            last one an emission reaches; returns its connection id. */
        std::uint64_t add_before (CallbackFunction f)
        {
            auto* link = new SignalLink (std::move (f));
            link->prev = prev;
            link->next = this;
            prev->next = link;
            prev = link;
            return reinterpret_cast<std::uintptr_t> (link);
        }

        /** Called on the head: disconnects the link whose address is `id`;
            returns whether there was one. */
        bool remove_sibling (std::uint64_t id) noexcept
        {
            for (SignalLink* link = next != nullptr ? next : this; link != this; link = link->next)
            {
                if (reinterpret_cast<std::uintptr_t> (link) == id)
                {
                    link->unlink();
                    return true;
                }
            }
            return false;
        }
    };

    ProtoSignal() = default;
    ProtoSignal (const ProtoSignal&) = delete;
    ProtoSignal& operator= (const ProtoSignal&) = delete;

    ~ProtoSignal()
    {
        if (ring == nullptr)
            return;
        while (ring->next != ring)
            ring->next->unlink();
        ring->decref();
        ring->decref();
    }

    /** Emits: calls every connected slot in connection order on this thread.
        By-value arguments are copied once per slot; references are passed on.
        An exception thrown by a slot ends the emission and propagates. */
    void operator() (std::conditional_t<std::is_reference_v<Args>, Args, const Args&>... args)
    {
        SignalLink* const head = ring;
        if (head == nullptr)
            return;

        // The emission holds the head (the walk's end mark, kept even if a slot
        // destroys this signal) and the link it stands on, so the walk goes on
        // from a link whose slot disconnected it (see SignalLink::unlink).
        head->incref();
        struct Hold
        {
            SignalLink* head;
            SignalLink* link; // the current link unless it is the head
            ~Hold()
            {
                if (link != nullptr)
                    link->decref();
                head->decref();
            }
        } hold { head, nullptr };

        SignalLink* link = head;
        do
        {
            if (link->connected && link->slot)
                this->invoke (link->slot, args...);
            SignalLink* const next = link->next;
            if (next != head)
                next->incref();
            SignalLink* const left = hold.link;
            hold.link = next != head ? next : nullptr;
            if (left != nullptr)
                left->decref();
            link = next;
        } while (link != head);
    }

protected:
    /** Adds a slot at the end of the ring (creating the ring on first use). */
    std::uint64_t addLink (CallbackFunction f)
    {
        if (ring == nullptr)
        {
            ring = new SignalLink();
            ring->refCount = 2;
            ring->next = ring;
            ring->prev = ring;
        }
        return ring->add_before (std::move (f));
    }

    /** Disconnects the link `id` if it is still in the ring. */
    void removeLink (std::uint64_t id) noexcept
    {
        if (ring != nullptr)
            ring->remove_sibling (id);
    }

private:
    friend class Connection<void (Args...), Collector>;

    SignalLink* ring = nullptr;
};

/** One connection made by connectWithArgs; owned (shared) by its signal. */
template <typename Signature, typename Collector>
class Connection final : public ConnectionBase
{
public:
    Connection (ProtoSignal<Signature, Collector>* s, std::uint64_t linkId) : signal (s), id (linkId) {}

    ~Connection() override
    {
        if (signal != nullptr)
            signal->removeLink (id);
    }

    void Disconnect() override
    {
        if (signal != nullptr)
            signal->removeLink (id);
        signal = nullptr;
    }

private:
    ProtoSignal<Signature, Collector>* signal;
    std::uint64_t id;
};
} // namespace Lib

/**
 * Base class of every receiver: remembers its connections (weakly) and cuts
 * them when it is destroyed. A copy starts without connections.
 */
class Trackable
{
public:
    Trackable() = default;
    Trackable (const Trackable&) {}
    Trackable& operator= (const Trackable&) { return *this; }

    virtual ~Trackable()
    {
        for (auto& weak : connections)
            if (auto connection = weak.lock())
                connection->Disconnect();
    }

    /** Records a connection whose receiver this object is. Message thread. */
    void AddConnection (std::weak_ptr<Lib::ConnectionBase> connection)
    {
        connections.push_back (std::move (connection));
    }

private:
    std::vector<std::weak_ptr<Lib::ConnectionBase>> connections;
};

/**
 * A signal that owners declare as a member. Its connections end only when the
 * receiver or the signal is destroyed.
 */
template <typename Signature, typename Collector = Lib::CollectorDefault<void>>
class Signal : public Lib::ProtoSignal<Signature, Collector>
{
public:
    Signal() = default;

    virtual ~Signal()
    {
        // Last connection first; each one removes its link while the ring is intact.
        while (! connections.empty())
            connections.pop_back();
    }

    /**
     * Connects `method` of `receiver` (a Trackable): fixed `bound` values are
     * copied into the slot once; ArgPlaceholder<N> (or std::placeholders::_N)
     * passes the N-th emitted argument; emitted arguments that no placeholder
     * names are dropped. Message thread; allocates.
     */
    template <typename Method, typename Receiver, typename... Bound>
    void connectWithArgs (Method method, Receiver* receiver, Bound&&... bound)
    {
        static_assert (std::is_base_of_v<Trackable, Receiver>, "a receiver must be Trackable");
        const std::uint64_t id =
            this->addLink (std::bind (method, receiver, std::forward<Bound> (bound)...));
        try
        {
            auto connection = std::make_shared<Lib::Connection<Signature, Collector>> (this, id);
            static_cast<Trackable*> (receiver)->AddConnection (connection);
            connections.push_back (std::move (connection));
        }
        catch (...)
        {
            this->removeLink (id);
            throw;
        }
    }

private:
    std::vector<std::shared_ptr<Lib::ConnectionBase>> connections;
};
} // namespace KRTSignals
