#pragma once
// The vector drawing document built into the plug-in: gzip-compressed JSON,
// generated at build time from our own drawing sources
// (tools/drawings/build_drawing_document.py). Constant bytes in the plug-in's
// read-only data; read them in place from any thread, never write them.

#include "EmbeddedFonts.h"

namespace EmbeddedDrawing
{
/** The drawing document "code.json", gzip-compressed. */
extern const EmbeddedFont codeJson;
} // namespace EmbeddedDrawing
