#pragma once

#include <array>
#include <initializer_list>
#include <utility>

namespace KRTOpenGLHelpers
{
/**
 * Saves GL bindings and puts them back: texture 2D, vertex array, array and
 * element buffers, framebuffer. Other enums may be saved but are not
 * restored. Render thread with the context current; no allocation.
 */
class ScopedGLState
{
public:
    /** Inactive and empty: restores nothing until `save` is called. */
    ScopedGLState() = default;
    /** Active: saves the bindings of `enums` now and restores them when it ends. */
    explicit ScopedGLState (std::initializer_list<unsigned> enums);
    ~ScopedGLState();

    ScopedGLState (const ScopedGLState&) = delete;
    ScopedGLState& operator= (const ScopedGLState&) = delete;

    /** Forgets what was saved, then reads the current value of each enum and
        becomes active. At most eight enums. */
    void save (std::initializer_list<unsigned> enums);
    /** Rebinds what was saved, in ascending order of the enum; a negative
        saved value binds 0. */
    void restore() const;
    /** Forgets what was saved and becomes inactive. */
    void clear() noexcept;

    bool active = false;

private:
    std::array<std::pair<unsigned, int>, 8> saved {};
    int count = 0;
};
} // namespace KRTOpenGLHelpers
