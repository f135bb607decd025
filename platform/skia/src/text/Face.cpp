/*
 * Validates font bytes, reads their names and style, and wraps them in HarfBuzz objects that later
 * callers only read. Face::make first checks the face with FreeType under a process-wide lock,
 * then builds an hb_face_t and hb_font_t from the same bytes, clamps the requested variation
 * coordinates and derives the family and SkFontStyle. Outlines are streamed through a shared set
 * of HarfBuzz draw callbacks into an SkPath, scaled to canvas units with y flipped. SkTypeface
 * forwards its queries to the Face it owns, and each SkTypeface takes a distinct id from an atomic
 * counter.
 */
#include "text/Face.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

namespace sk_text
{
namespace
{
// FreeType's library object is not thread-safe for opening faces: one
// library, one lock, used only while a face is loaded.
std::mutex freetypeLock;
FT_Library freetype()
{
    // The lambda runs once; if FreeType fails to initialise, the null result is kept for good and
    // every later load reports failure.
    static FT_Library library = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) l = nullptr;
        return l;
    }();
    return library;
}

// Drops the reference Face::make takes for the HarfBuzz blob, once HarfBuzz releases the blob.
void releaseData(void* user) { static_cast<SkData*>(user)->unref(); }

struct NameAndStyle
{
    bool ok = false;
    SkString family;
    int weight = 400;
    bool italic = false;
};

// Used only to check that the bytes hold face `index` and to read its names; the FreeType face is
// freed before returning. The lock is held across the lazy library init and the load.
NameAndStyle readWithFreeType(const SkData& data, int index)
{
    NameAndStyle out;
    std::lock_guard<std::mutex> hold(freetypeLock);
    FT_Library lib = freetype();
    // Empty data is rejected before FreeType sees it.
    if (!lib || data.size() == 0) return out;
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(lib, data.bytes(), FT_Long(data.size()), index, &face) != 0) return out;
    out.ok = true;
    // A missing family name becomes an empty string.
    out.family = SkString(face->family_name ? face->family_name : "");
    out.italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    // Without an OS/2 table the weight stays at the default 400.
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)))
        out.weight = os2->usWeightClass;
    FT_Done_Face(face);
    return out;
}

// sx carries both the size-per-unit scale and the emulated width, so outlines narrow or widen
// along with advances.
struct DrawTarget
{
    SkPath* path;
    float sx, sy;
};

void moveTo(hb_draw_funcs_t*, void* p, hb_draw_state_t*, float x, float y, void*)
{
    auto* t = static_cast<DrawTarget*>(p);
    // Font units have y up and canvas units have y down, so every y is negated.
    t->path->moveTo(x * t->sx, -y * t->sy);
}
void lineTo(hb_draw_funcs_t*, void* p, hb_draw_state_t*, float x, float y, void*)
{
    auto* t = static_cast<DrawTarget*>(p);
    t->path->lineTo(x * t->sx, -y * t->sy);
}
void quadTo(hb_draw_funcs_t*, void* p, hb_draw_state_t*, float cx, float cy, float x, float y, void*)
{
    auto* t = static_cast<DrawTarget*>(p);
    t->path->quadTo(cx * t->sx, -cy * t->sy, x * t->sx, -y * t->sy);
}
void cubicTo(hb_draw_funcs_t*, void* p, hb_draw_state_t*, float c1x, float c1y, float c2x, float c2y, float x,
             float y, void*)
{
    auto* t = static_cast<DrawTarget*>(p);
    t->path->cubicTo(c1x * t->sx, -c1y * t->sy, c2x * t->sx, -c2y * t->sy, x * t->sx, -y * t->sy);
}
void closePath(hb_draw_funcs_t*, void* p, hb_draw_state_t*, void*) { static_cast<DrawTarget*>(p)->path->close(); }

// Built once and made immutable, so the same callbacks can serve all threads; they are never
// freed.
hb_draw_funcs_t* drawFuncs()
{
    static hb_draw_funcs_t* funcs = [] {
        hb_draw_funcs_t* f = hb_draw_funcs_create();
        hb_draw_funcs_set_move_to_func(f, moveTo, nullptr, nullptr);
        hb_draw_funcs_set_line_to_func(f, lineTo, nullptr, nullptr);
        hb_draw_funcs_set_quadratic_to_func(f, quadTo, nullptr, nullptr);
        hb_draw_funcs_set_cubic_to_func(f, cubicTo, nullptr, nullptr);
        hb_draw_funcs_set_close_path_func(f, closePath, nullptr, nullptr);
        hb_draw_funcs_make_immutable(f);
        return f;
    }();
    return funcs;
}

constexpr SkFourByteTag kWght = SkSetFourByteTag('w', 'g', 'h', 't');
constexpr SkFourByteTag kWdth = SkSetFourByteTag('w', 'd', 't', 'h');
constexpr SkFourByteTag kSlnt = SkSetFourByteTag('s', 'l', 'n', 't');
} // namespace

Face::~Face()
{
    if (hbFont) hb_font_destroy(hbFont);
    if (hbFace) hb_face_destroy(hbFace);
}

// FreeType validation comes first so that bytes that are not a font never reach HarfBuzz.
std::unique_ptr<Face> Face::make(sk_sp<SkData> data, int index,
                                 const SkFontArguments::VariationPosition::Coordinate* coords, int count)
{
    if (!data || index < 0) return nullptr;
    NameAndStyle names = readWithFreeType(*data, index);
    if (!names.ok) return nullptr;

    auto face = std::make_unique<Face>();
    face->data = data;
    face->index = index;
    // This reference belongs to the blob and is given back through releaseData, so the bytes
    // outlive every HarfBuzz object made from them.
    data->ref();
    hb_blob_t* blob = hb_blob_create(static_cast<const char*>(data->data()), unsigned(data->size()),
                                     HB_MEMORY_MODE_READONLY, data.get(), releaseData);
    face->hbFace = hb_face_create(blob, unsigned(index));
    hb_blob_destroy(blob);
    hb_face_make_immutable(face->hbFace);
    // A face with no glyphs is rejected; the unique_ptr's destructor frees hbFace.
    if (hb_face_get_glyph_count(face->hbFace) == 0) return nullptr;
    face->upem = int(hb_face_get_upem(face->hbFace));
    face->hbFont = hb_font_create(face->hbFace);
    // With the scale set to units per em, HarfBuzz advances and shapes come out in font units.
    hb_font_set_scale(face->hbFont, face->upem, face->upem);

    std::vector<hb_variation_t> variations;
    int weight = names.weight;
    bool italic = names.italic;
    for (int i = 0; coords && i < count; ++i)
    {
        const float value = coords[i].value;
        // Non-finite values are skipped, so that axis keeps its default.
        if (!std::isfinite(value)) continue;
        hb_ot_var_axis_info_t info;
        const bool has = hb_ot_var_find_axis_info(face->hbFace, coords[i].axis, &info);
        if (has)
        {
            // Real axes are clamped to the font's range; 'wght' sets the reported weight, rounded,
            // and any non-zero 'slnt' counts as italic.
            const float clamped = std::clamp(value, info.min_value, info.max_value);
            variations.push_back({coords[i].axis, clamped});
            face->position.push_back({coords[i].axis, clamped});
            if (coords[i].axis == kWght) weight = int(std::lround(clamped));
            if (coords[i].axis == kSlnt) italic = clamped != 0;
        }
        else if (coords[i].axis == kWdth)
        {
            // Emulated width: the percentage becomes a horizontal scale.
            const float clamped = std::clamp(value, 25.0f, 200.0f);
            face->widthScale = clamped / 100.0f;
            face->position.push_back({kWdth, clamped});
        }
    }
    if (!variations.empty())
        hb_font_set_variations(face->hbFont, variations.data(), unsigned(variations.size()));
    hb_font_make_immutable(face->hbFont);

    face->family = names.family;
    int widthClass = SkFontStyle::kNormal_Width;
    // Narrow scales map to a width class, 5 − (1 − scale)·8, at least 1. Example: scale 0.75 gives
    // 5 − 2 = 3, and 0.25 gives −1, raised to 1. Scales of 0.99 and up, wider ones included, stay
    // normal width.
    if (face->widthScale < 0.99f) widthClass = std::max(1, int(std::lround(5 - (1 - face->widthScale) * 8)));
    face->style = SkFontStyle(weight, widthClass, italic ? SkFontStyle::kItalic_Slant : SkFontStyle::kUpright_Slant);
    return face;
}

float Face::advanceUnits(hb_codepoint_t glyph) const
{
    return float(hb_font_get_glyph_h_advance(hbFont, glyph)) * widthScale;
}

bool Face::outline(hb_codepoint_t glyph, float size, SkPath* path) const
{
    path->reset();
    // Example: size 16 on a 2048-unit em gives s = 0.0078125.
    const float s = size / float(upem);
    DrawTarget target{path, s * widthScale, s};
    hb_font_get_glyph_shape(hbFont, glyph, drawFuncs(), &target);
    return !path->isEmpty();
}

// Needs *i < length. Example: C3 A9 gives extra = 1 and u = 0x03, then (0x03 << 6) | 0x29 =
// U+00E9, advancing by 2. Truncated sequences or bad continuation bytes advance by one byte;
// surrogates and values above U+10FFFF skip the whole sequence but yield U+FFFD.
SkUnichar nextUtf8(const char* text, size_t length, size_t* i)
{
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    const unsigned char c = s[*i];
    int extra = 0;
    SkUnichar u = 0;
    if (c < 0x80) { ++*i; return c; }
    if ((c & 0xE0) == 0xC0) { extra = 1; u = c & 0x1F; }
    else if ((c & 0xF0) == 0xE0) { extra = 2; u = c & 0x0F; }
    else if ((c & 0xF8) == 0xF0) { extra = 3; u = c & 0x07; }
    else { ++*i; return 0xFFFD; }
    for (int k = 1; k <= extra; ++k)
    {
        if (*i + size_t(k) >= length || (s[*i + size_t(k)] & 0xC0) != 0x80) { ++*i; return 0xFFFD; }
        u = (u << 6) | (s[*i + size_t(k)] & 0x3F);
    }
    *i += size_t(extra) + 1;
    if (u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) return 0xFFFD;
    return u;
}
} // namespace sk_text

namespace
{
// Starts at 1; the atomic post-increment gives each SkTypeface a distinct id even when typefaces
// are built on several threads.
std::atomic<uint32_t> nextTypefaceId{1};
}

SkTypeface::SkTypeface(std::unique_ptr<sk_text::Face> face) : face_(std::move(face)), id_(nextTypefaceId++) {}
SkTypeface::~SkTypeface() = default;

// Re-reads the original bytes, so the new coordinates replace this typeface's position instead of
// adding to it; null coordinates are passed with a count of 0.
sk_sp<SkTypeface> SkTypeface::makeClone(const SkFontArguments& args) const
{
    const auto pos = args.getVariationDesignPosition();
    auto face = sk_text::Face::make(face_->data, args.getCollectionIndex(), pos.coordinates,
                                    pos.coordinates ? pos.coordinateCount : 0);
    return face ? sk_sp<SkTypeface>(new SkTypeface(std::move(face))) : nullptr;
}

void SkTypeface::getFamilyName(SkString* name) const
{
    if (name) *name = face_->family;
}

SkFontStyle SkTypeface::fontStyle() const { return face_->style; }

int SkTypeface::countGlyphs() const { return int(hb_face_get_glyph_count(face_->hbFace)); }

SkGlyphID SkTypeface::unicharToGlyph(SkUnichar unichar) const
{
    hb_codepoint_t glyph = 0;
    // Negative code points and characters the font lacks both map to glyph 0.
    if (unichar < 0 || !hb_font_get_nominal_glyph(face_->hbFont, hb_codepoint_t(unichar), &glyph)) return 0;
    return SkGlyphID(glyph);
}

// Always returns the font's full axis count, so a call with null or zero room gives the size to
// allocate; at most `count` axes are written.
int SkTypeface::getVariationDesignParameters(SkFontParameters::Variation::Axis axes[], int count) const
{
    const unsigned total = hb_ot_var_get_axis_count(face_->hbFace);
    if (axes && count > 0)
    {
        std::vector<hb_ot_var_axis_info_t> infos(total);
        unsigned n = total;
        hb_ot_var_get_axis_infos(face_->hbFace, 0, &n, infos.data());
        for (unsigned i = 0; i < n && int(i) < count; ++i)
            axes[i] = {infos[i].tag, infos[i].min_value, infos[i].default_value, infos[i].max_value};
    }
    return int(total);
}

// Returns the clamped position from make(), including an emulated 'wdth', and writes at most
// `count` entries.
int SkTypeface::getVariationDesignPosition(SkFontArguments::VariationPosition::Coordinate coords[],
                                           int count) const
{
    const int total = int(face_->position.size());
    for (int i = 0; coords && i < count && i < total; ++i) coords[i] = face_->position[size_t(i)];
    return total;
}
