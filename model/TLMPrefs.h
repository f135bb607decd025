#pragma once

#include <string>

/**
 * The handle of one key in one preference domain: reads the key as an integer
 * or a string, testing the stored type, or writes it. It does not refer back to
 * its store and may outlive it.
 *
 * Message thread. Reads and writes go to the process-wide domain cache (they
 * allocate and take its internal lock); nothing reaches the disk before a
 * TLMPrefs of the domain is destroyed.
 */
class PrefType
{
public:
    /** A handle of `key` in the domain `applicationId`; not valid yet. */
    PrefType (std::string key, std::string applicationId);

    /** The stored number converted to int; 0 when the key is absent or holds
        another type. `valid` tells whether a number was found and converted
        exactly (a fraction or a number beyond int comes back converted, with
        valid false). */
    operator int();

    /** The stored string; empty when the key is absent or holds another type
        (`valid` false). A string of 8192 bytes or more reads back empty with
        `valid` true. */
    operator std::string();

    /** Stores an integer under the key; `valid` becomes true. */
    PrefType& operator= (int value);

    /** Stores a string under the key; `valid` becomes true. A string that is
        not valid UTF-8 removes the key instead. */
    PrefType& operator= (std::string value);

    std::string key;
    std::string applicationId;
    bool valid = false;
};

/**
 * The maker-wide preference store: one object names one application id
 * ("com.tallowmere", or "com.tallowmere.<scope>") and hands out handles of its
 * keys. Values written through any handle of the domain reach the disk when a
 * store object of the domain is destroyed; when another process holds the
 * domain file's lock then, they stay in memory and are written in the
 * background as soon as it is free (the destructor does not wait for it).
 * Message thread.
 */
class TLMPrefs
{
public:
    /** The store of "com.tallowmere" (empty scope) or "com.tallowmere.<scope>".
        Reads nothing yet. */
    explicit TLMPrefs (std::string scope);

    /** Synchronises the domain with disk without waiting for another
        process's lock; a failure is not reported. Never throws. */
    ~TLMPrefs();

    TLMPrefs (const TLMPrefs&) = delete;
    TLMPrefs& operator= (const TLMPrefs&) = delete;

    /** A handle of `key` in this store's domain, not valid yet. */
    PrefType operator[] (const std::string& key) const;

    const std::string applicationId;
};
