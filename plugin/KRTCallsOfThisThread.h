#pragma once

/** The count of the host's calls, blocks and makings inside the plug-in on
    the calling thread, of every instance, which the guard keeps as they
    begin and end. Any thread. Allocates and locks only where the library's
    thread storage is not in the loader's static reserve, and there only at
    each thread's first use.

    The count is thread storage that asks the loader for none of its static
    reserve: its file is compiled on its own with TLS descriptors. Where the
    reserve has room, the loader places the storage there, and the count is
    found without a call into the loader. Where it has none, the loader's
    descriptor call for storage elsewhere keeps only the general registers
    (glibc 2.36, Debian 12's, does so; 2.40 keeps them all), while the
    compiler takes it for a call that keeps every register but one: a float
    the caller held in a vector register across it would come back
    overwritten. So this function, which holds nothing across that call, is
    the only code that makes it, and its callers reach it through an
    ordinary call, which they expect to overwrite those registers. */
int& callsOfThisThread() noexcept;
