#pragma once

#include <array>
#include <atomic>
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

/**
 * Compiles `vertexBody` and `fragmentBody` (GLSL core texts without a
 * version line) for the current context, 3.30 when it offers it, else 1.50,
 * and links them. Returns the program, or 0 when a stage does not compile or
 * the program does not link; the first such failure is written to stderr
 * with GL's reason under `owner`, and `failureLogged` keeps later ones quiet.
 * Render thread with the context current; allocates the texts.
 */
unsigned BuildProgram (const char* owner, const char* vertexBody, const char* fragmentBody, std::atomic<bool>& failureLogged);

/** Deletes `program` when non-zero, leaving it first when it is the one in
    use (a program in use would only be flagged for deletion). Render thread
    with the context current. */
void DeleteProgram (unsigned program);
} // namespace KRTOpenGLHelpers
