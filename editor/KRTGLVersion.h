#pragma once

/** The OpenGL version a context reports, read without the C locale (a
    comma-decimal locale must not turn "3.3" into 3). */
namespace KRTGLVersion
{
/** The version text up to its first space read as a decimal number ("4.5
    (Core Profile) Mesa 22.3.6" gives 4.5); 0 for no text or no number.
    Any thread; no allocation. */
double parse (const char* text) noexcept;

/** True when `text` names version 3.2 or later. */
bool isUsable (const char* text) noexcept;
} // namespace KRTGLVersion
