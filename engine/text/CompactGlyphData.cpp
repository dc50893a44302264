/*
 * Decodes glyphs stored as components. Each glyph record is a run of entries, each either an
 * outline (points, flags and links from relative points to base points) or a reference to another
 * glyph with a transform and edits of the components it inserts. open reads a header (glyph count,
 * units per em as a power-of-two shift, value sizes, origin, a hint flag table per ppem and
 * per-glyph overrides) and keeps copies of the glyph bytes and location table. decode expands
 * references recursively into flat Components that each carry their composed transform, bounded by
 * depth, cycle and component budgets. makeOutline scales them to a pixel size, may snap points by
 * the hint flags and emits one contour per component into an Outline.
 */
#include "engine/text/CompactGlyphData.h"

#include <algorithm>

namespace engine
{

namespace
{

// Bounds on what one glyph may expand into: references nest this deep at most, and a glyph yields at most
// this many components however often its references repeat one another.
constexpr size_t kMaxDepth = 16;
constexpr size_t kMaxComponents = 4096;

using Transform = CompactGlyphData::Transform;

// Nested transforms are held to this range so scaling them to a size cannot overflow.
constexpr int64_t kTransformLimit = int64_t(1) << 24;

// Example: 2^24 is 16777216, so any larger result becomes 16777216 and any smaller one -16777216.
int64_t limit(int64_t v)
{
    return std::clamp(v, -kTransformLimit, kTransformLimit);
}

// `first` applied before `second`; every product is shifted back to 26.6 on its own, as the data expects.
Transform compose(const Transform& first, const Transform& second)
{
    Transform t;
    // With 64 as 1.0, 64 * 64 >> 6 gives 64 again.
    t.a = ((first.a * second.a) >> 6) + ((first.b * second.c) >> 6);
    t.b = ((first.a * second.b) >> 6) + ((first.b * second.d) >> 6);
    t.c = ((first.c * second.a) >> 6) + ((first.d * second.c) >> 6);
    t.d = ((first.c * second.b) >> 6) + ((first.d * second.d) >> 6);
    // first's translation is passed through second's matrix and then second's translation is
    // added, which is what applying first then second means.
    t.dx = ((first.dx * second.a) >> 6) + ((first.dy * second.c) >> 6) + second.dx;
    t.dy = ((first.dx * second.b) >> 6) + ((first.dy * second.d) >> 6) + second.dy;
    t.s = (first.s * second.s) >> 6;
    // Every field is clamped, the scale included.
    for (int64_t* v : {&t.a, &t.b, &t.c, &t.d, &t.dx, &t.dy, &t.s})
        *v = limit(*v);
    return t;
}

int64_t snapCentre(int64_t v)
{
    // Clears the fraction and adds half a unit: 100 becomes 96, and -10 becomes -32.
    return (v & ~int64_t(63)) + 32;
}

int64_t roundEdge(int64_t v)
{
    // To the nearest multiple of 64: 100 becomes 128 and 90 becomes 64.
    return (v + 32) & ~int64_t(63);
}

// One axis of a point: `axisFlag` is the size's flag byte for the axis, `mode`, `perPoint` and `method`
// already taken from it.
int64_t fitAxis(int64_t v, int mode, bool perPoint, int method, bool isBase, bool pointAllows)
{
    // Mode 2 snaps every point and mode 1 only base points; otherwise the per-point method applies
    // only when the point's own flag bit allows it.
    if (mode == 2 || (mode == 1 && isBase))
        return snapCentre(v);
    if (pointAllows && perPoint)
    {
        if (method == 2)
            return roundEdge(v);
        if (method == 1)
            return snapCentre(v);
    }
    return v;
}

} // namespace

struct CompactGlyphData::Reader
{
    const uint8_t* pos;
    const uint8_t* end;
    bool failed = false;

    // Every read checks first, so pos never passes end and the difference is never negative.
    bool has(size_t n) const { return size_t(end - pos) >= n; }
    int u8()
    {
        // Past the end a read sets failed and gives 0, so any later reads on a failed reader also
        // give 0 and callers can check once.
        if (!has(1))
        {
            failed = true;
            return 0;
        }
        return *pos++;
    }
    int u16()
    {
        // Big-endian: bytes 0x01 0x02 give 258. high is read into its own variable, which fixes
        // the order of the two reads.
        const int high = u8();
        return (high << 8) | u8();
    }
    uint32_t u32()
    {
        const uint32_t high = uint32_t(u16());
        return (high << 16) | uint32_t(u16());
    }
    // A signed value of one byte, or two big-endian bytes for any other size.
    int64_t value(int size)
    {
        // One byte is sign-extended (0xFF gives -1); every other size, 0 and 3 included, reads two
        // bytes.
        if (size == 1)
            return int8_t(uint8_t(u8()));
        return int16_t(uint16_t(u16()));
    }
};

int CompactGlyphData::open(const uint8_t* header, size_t headerSize, const uint8_t* glyphs, size_t glyphsSize,
                           std::vector<uint32_t> loca)
{
    Reader in{header, header + headerSize};
    const uint32_t version = in.u32();
    m_glyphCount = in.u32();
    m_unitsPerEm = in.u16();
    m_shift = in.u8();
    const int sizes = in.u8();
    // High nibble for transforms, low nibble for coordinates: 0x21 gives 2 and 1.
    m_transformSize = sizes >> 4;
    m_coordinateSize = sizes & 0x0F;
    m_xOrigin = int16_t(uint16_t(in.u16()));
    m_yOrigin = int16_t(uint16_t(in.u16()));
    m_minPpem = in.u8();
    const int maxPpem = in.u8();
    // Checked once after the fixed fields; any short read above left zeros behind.
    if (in.failed)
        return InvalidStreamOperation;
    // A table whose largest ppem is below its smallest has no flags to read; one that claims more than the
    // table holds would read past it.
    const int flagCount = maxPpem - m_minPpem + 1;
    if (flagCount <= 0 || !in.has(size_t(flagCount)))
        return InvalidStreamOperation;
    m_hintFlags.assign(in.pos, in.pos + flagCount);
    in.pos += flagCount;
    const uint32_t overrideCount = in.u32();
    if (in.failed)
        return InvalidStreamOperation;
    m_overrides.clear();
    // m_firstOverride is read only when there are overrides; with none the list is empty and
    // flagsFor never reaches it.
    if (overrideCount > 0)
    {
        m_firstOverride = in.u32();
        if (in.failed || !in.has(overrideCount))
            return InvalidStreamOperation;
        m_overrides.assign(in.pos, in.pos + overrideCount);
    }
    // Units per em must be exactly 2^shift, e.g. shift 11 and 2048. The version is checked after
    // this, so a header wrong in both reports InvalidPpem.
    if (m_shift >= 16 || m_unitsPerEm != (1 << m_shift))
        return InvalidPpem;
    if (version != 0x00010000)
        return InvalidVersion;
    // The glyph bytes are copied, so the caller's buffer need not outlive this object.
    m_glyphs.assign(glyphs, glyphs + glyphsSize);
    m_loca = std::move(loca);
    return Ok;
}

void CompactGlyphData::locate(uint32_t glyph, uint32_t& offset, uint32_t& length) const
{
    offset = 0;
    length = 0;
    // A glyph needs its own entry and the next; the size_t sum cannot wrap at the largest glyph
    // number.
    if (size_t(glyph) + 1 >= m_loca.size())
        return;
    const uint32_t start = m_loca[glyph];
    // End is held to the glyph data, so an entry past the data cannot make a read run beyond it.
    const uint32_t end = std::min<uint32_t>(m_loca[glyph + 1], uint32_t(m_glyphs.size()));
    // Entries beyond the table or running backwards are empty glyphs.
    if (start >= end)
        return;
    offset = start;
    length = end - start;
}

int CompactGlyphData::decode(uint32_t glyph, std::vector<Component>& out) const
{
    // Cleared first and again on error, so the caller gets either every component or none.
    out.clear();
    std::vector<uint32_t> path;
    // One budget for the whole expansion, so repeated references cannot multiply the output past
    // kMaxComponents.
    size_t budget = kMaxComponents;
    const int error = decodeGlyph(glyph, Transform{}, out, path, budget);
    if (error)
        out.clear();
    return error;
}

// An edit of one point of an inserted component.
struct CompactGlyphData::PointOp
{
    // The op byte: kind in bits 6-7, low part of the index in bits 0-3; bits 4-5 pick the deltas
    // for kind 2, bit 4 is the flag value for kinds 1 and 3, and bit 5 picks the base for kind 3.
    int op;
    int index;
    int64_t dx;
    int64_t dy;
};

// An edit of one component a reference inserts: its transform, direction and points.
struct CompactGlyphData::Edit
{
    // target counts the components this reference inserts, from 0. In kinds, bit 4 reverses
    // direction, bits 5-7 choose a transform, bit 3 widens point indices and bits 0-2 give the
    // number of point edits.
    int target;
    int kinds;
    Transform transform;
    std::vector<PointOp> ops;
};

int CompactGlyphData::decodeGlyph(uint32_t glyph, const Transform& parent, std::vector<Component>& out,
                                  std::vector<uint32_t>& path, size_t& budget) const
{
    // Bounded by the header's glyph count, not by the location table; a glyph past the table
    // decodes as empty.
    if (glyph >= m_glyphCount)
        return InvalidGlyphIndex;
    // A reference back into a glyph still being decoded would never end.
    if (path.size() >= kMaxDepth || std::find(path.begin(), path.end(), glyph) != path.end())
        return InvalidComposite;
    uint32_t offset = 0;
    uint32_t length = 0;
    locate(glyph, offset, length);
    // An empty glyph yields nothing and succeeds.
    if (length == 0)
        return Ok;
    path.push_back(glyph);
    Reader in{m_glyphs.data() + offset, m_glyphs.data() + offset + length};

    bool more = true;
    while (more)
    {
        // Bit 7 marks an outline, bit 6 says another entry follows, and for a reference bits 0-2
        // give the byte count of its target.
        const int first = in.u8();
        if (in.failed)
            break;
        more = (first & 0x40) != 0;
        const int error =
            (first & 0x80) ? readOutline(in, parent, out, budget) : readReference(in, first, parent, out, path, budget);
        if (error)
        {
            // Popped on every exit, so path lists only glyphs still being decoded.
            path.pop_back();
            return error;
        }
        if (in.failed)
            break;
    }
    path.pop_back();
    return in.failed ? InvalidComposite : Ok;
}

int CompactGlyphData::readOutline(Reader& in, const Transform& parent, std::vector<Component>& out,
                                  size_t& budget) const
{
    const int c = m_coordinateSize;
    Component comp;
    // One byte for the base count, two for the relative count.
    comp.baseCount = in.u8();
    comp.relativeCount = in.u16();
    const size_t n = size_t(comp.baseCount) + size_t(comp.relativeCount);
    // Counts larger than the record are refused before anything is allocated for them.
    if (in.failed || !in.has(n * 2 * size_t(c == 1 ? 1 : 2) + n))
    {
        in.failed = true;
        return Ok;
    }
    // Checked only after the record has proven large enough.
    if (budget == 0)
        return InvalidComposite;
    --budget;
    comp.x.resize(n);
    comp.y.resize(n);
    for (size_t i = 0; i < n; ++i)
    {
        comp.x[i] = in.value(c);
        comp.y[i] = in.value(c);
    }
    comp.flags.assign(in.pos, in.pos + n);
    in.pos += n;
    // One byte per relative point names its base point; these exist only when both counts are
    // positive.
    if (comp.baseCount > 0 && comp.relativeCount > 0)
    {
        if (!in.has(size_t(comp.relativeCount)))
        {
            in.failed = true;
            return Ok;
        }
        comp.baseIndex.assign(in.pos, in.pos + comp.relativeCount);
        in.pos += comp.relativeCount;
        for (uint8_t base : comp.baseIndex)
        {
            if (base >= comp.baseCount)
                return InvalidComposite;
        }
    }
    // Points stay in font units; makeOutline applies this transform later.
    comp.transform = parent;
    out.push_back(std::move(comp));
    return Ok;
}

int CompactGlyphData::readReference(Reader& in, int first, const Transform& parent, std::vector<Component>& out,
                                    std::vector<uint32_t>& path, size_t& budget) const
{
    // A reference to another glyph's components, with a transform and edits of what it inserts.
    uint32_t target = 0;
    // Big-endian over the given number of bytes; 0 bytes gives glyph 0.
    for (int i = 0; i < (first & 7); ++i)
        target = (target << 8) | uint32_t(in.u8());
    Transform local;
    // Bits 0-6 choose which transform fields follow; bit 7 says edits follow.
    local.mask = uint8_t(in.u8());
    readTransform(in, local.mask, local);

    std::vector<Edit> edits;
    bool moreEdits = (local.mask & 0x80) != 0;
    // Each readEdit reports whether another edit follows.
    while (moreEdits && !in.failed)
        edits.push_back(readEdit(in, moreEdits));
    // A truncated reference returns Ok with failed set, and the caller reports it.
    if (in.failed)
        return Ok;

    std::vector<Component> inserted;
    // The reference's own transform is applied before the parent's.
    const int error = decodeGlyph(target, compose(local, parent), inserted, path, budget);
    if (error)
        return error;
    for (const Edit& edit : edits)
    {
        // An edit naming a component this reference did not insert is ignored.
        if (size_t(edit.target) < inserted.size())
            applyEdit(edit, inserted[size_t(edit.target)]);
    }
    for (Component& comp : inserted)
        out.push_back(std::move(comp));
    return Ok;
}

void CompactGlyphData::readTransform(Reader& in, int mask, Transform& into) const
{
    const int t = m_transformSize;
    const int c = m_coordinateSize;
    if (mask & 0x01)
        into.a = in.value(t);
    if (mask & 0x02)
        into.b = in.value(t);
    if (mask & 0x04)
        into.c = in.value(t);
    if (mask & 0x08)
        into.d = in.value(t);
    if (mask & 0x10)
        into.dx = in.value(c) * 64;
    if (mask & 0x20)
        into.dy = in.value(c) * 64;
    if (mask & 0x40)
        into.s = in.value(t);
}

CompactGlyphData::Edit CompactGlyphData::readEdit(Reader& in, bool& moreEdits) const
{
    const int t = m_transformSize;
    const int c = m_coordinateSize;
    Edit edit;
    const int e0 = in.u8();
    moreEdits = (e0 & 0x80) != 0;
    // Low 6 bits, and bit 6 adds a byte above them: 0x45 followed by 2 gives 5 | 512 = 517.
    edit.target = e0 & 0x3F;
    if (e0 & 0x40)
        edit.target |= in.u8() << 8;
    edit.kinds = in.u8();
    // Values 2 to 6 set one field and 7 reads a full transform with its own mask byte; 0 and 1
    // read nothing.
    switch (edit.kinds >> 5)
    {
    case 2:
        edit.transform.a = in.value(t);
        break;
    case 3:
        edit.transform.d = in.value(t);
        break;
    case 4:
        edit.transform.dx = in.value(c) * 64;
        break;
    case 5:
        edit.transform.dy = in.value(c) * 64;
        break;
    case 6:
        edit.transform.s = in.value(t);
        break;
    case 7:
        readTransform(in, in.u8(), edit.transform);
        break;
    default:
        break;
    }
    for (int i = 0; i < (edit.kinds & 7); ++i)
    {
        PointOp op{in.u8(), 0, 0, 0};
        op.index = op.op & 0x0F;
        // The wide form adds 256 times one more byte: nibble 3 and byte 2 give 515.
        if (edit.kinds & 0x08)
            op.index += 256 * in.u8();
        const int kind = op.op >> 6;
        const int values = (op.op >> 4) & 3;
        // Kind 3 always reads both deltas; kind 2 reads both, x only, y only, or one value for
        // both, by bits 4-5; kinds 0 and 1 read none.
        if (kind == 3 || (kind == 2 && values == 0))
        {
            op.dx = in.value(c);
            op.dy = in.value(c);
        }
        else if (kind == 2 && values == 1)
            op.dx = in.value(c);
        else if (kind == 2 && values == 2)
            op.dy = in.value(c);
        else if (kind == 2)
            op.dx = op.dy = in.value(c);
        edit.ops.push_back(op);
    }
    return edit;
}

void CompactGlyphData::applyEdit(const Edit& edit, Component& comp)
{
    // Toggled, so two reversing edits cancel.
    if (edit.kinds & 0x10)
        comp.reversed = !comp.reversed;
    if ((edit.kinds >> 5) >= 2)
    {
        const uint8_t mask = comp.transform.mask;
        // The edit's transform goes before the component's own; the component keeps its original
        // mask.
        comp.transform = compose(edit.transform, comp.transform);
        comp.transform.mask = mask;
    }
    for (const PointOp& op : edit.ops)
        applyPointOp(op, comp);
}

void CompactGlyphData::applyPointOp(const PointOp& op, Component& comp)
{
    const int i = op.index;
    const int a = comp.baseCount;
    const int n = a + comp.relativeCount;
    const bool hasBase = !comp.baseIndex.empty();
    switch (op.op >> 6)
    {
    case 0:
    {
        // Copies its neighbour.
        const int neighbour = i == a ? i + 1 : i - 1;
        if (i < a || i >= n || neighbour >= n)
            break;
        if (hasBase)
            comp.baseIndex[size_t(i - a)] = comp.baseIndex[size_t(neighbour - a)];
        comp.flags[size_t(i)] = comp.flags[size_t(neighbour)];
        comp.x[size_t(i)] = comp.x[size_t(neighbour)];
        comp.y[size_t(i)] = comp.y[size_t(neighbour)];
        break;
    }
    case 1:
        // Sets the flag to bit 4 of the op; base points may be changed too.
        if (i < n)
            comp.flags[size_t(i)] = uint8_t((op.op >> 4) & 1);
        break;
    case 2:
        if (i < n)
        {
            // Deltas are added in font units, before any scaling.
            comp.x[size_t(i)] += op.dx;
            comp.y[size_t(i)] += op.dy;
        }
        break;
    default:
    {
        // Inserts a relative point after it.
        if (i < a || i >= n || comp.relativeCount >= 0xFFFF)
            break;
        const size_t at = size_t(i) + 1;
        if (hasBase)
        {
            // Bit 5 takes point i's base; otherwise the base of the point now after i, or of the
            // first relative point when i is last. With 2 base points and 5 in all, i = 3 takes
            // point 4's base.
            const size_t following = at < size_t(n) ? at - size_t(a) : 0;
            const uint8_t base = (op.op & 0x20) ? comp.baseIndex[size_t(i - a)] : comp.baseIndex[following];
            comp.baseIndex.insert(comp.baseIndex.begin() + ptrdiff_t(at - size_t(a)), base);
        }
        // The new point gets bit 4 as its flag and the deltas as its coordinates.
        comp.flags.insert(comp.flags.begin() + ptrdiff_t(at), uint8_t((op.op >> 4) & 1));
        comp.x.insert(comp.x.begin() + ptrdiff_t(at), op.dx);
        comp.y.insert(comp.y.begin() + ptrdiff_t(at), op.dy);
        ++comp.relativeCount;
        break;
    }
    }
}

void CompactGlyphData::flagsFor(uint32_t glyph, int xPpem, int yPpem, uint8_t& xFlag, uint8_t& yFlag) const
{
    auto flagAt = [this](int ppem)
    {
        // A ppem outside the table uses its nearest end. The table is never empty after a
        // successful open.
        const int i = std::clamp(ppem - m_minPpem, 0, int(m_hintFlags.size()) - 1);
        return m_hintFlags[size_t(i)];
    };
    xFlag = flagAt(xPpem);
    yFlag = flagAt(yPpem);
    // The first test comes first, so the unsigned subtraction cannot wrap.
    if (glyph < m_firstOverride || glyph - m_firstOverride >= m_overrides.size())
        return;
    const uint8_t g = m_overrides[glyph - m_firstOverride];
    // The low 6 bits give a threshold of 0 to 63; bit 7, which wins over bit 6, or bit 6 picks
    // which flags are replaced at or below it.
    const int threshold = g & 0x3F;
    if (g & 0x80)
    {
        if (xPpem <= threshold)
            xFlag = 0;
        if (yPpem <= threshold)
            yFlag = 5;
    }
    else if ((g & 0x40) && xPpem <= threshold)
    {
        xFlag = 40;
        yFlag = 0;
    }
}

int CompactGlyphData::makeOutline(uint32_t glyph, const Scale& scale, Outline& out) const
{
    // Reset first, so an error leaves an empty outline.
    out = Outline{};
    std::vector<Component> components;
    if (const int error = decode(glyph, components))
        return error;

    int xPpem = scale.xPpem;
    int yPpem = scale.yPpem;
    // Clamped to plus or minus 2^30 and floored to a multiple of 64: 1000 becomes 960, and -100
    // becomes -128.
    int64_t ascender = std::clamp<int64_t>(scale.ascender, -(int64_t(1) << 30), int64_t(1) << 30) & ~int64_t(63);
    if (scale.noScale)
    {
        // Units per em over 64 are used as the ppem, the ascender is not rounded, and no snapping
        // is done below.
        xPpem = yPpem = scale.headUnitsPerEm / 64;
        ascender = std::clamp<int64_t>(scale.ascender, -(int64_t(1) << 30), int64_t(1) << 30);
    }
    xPpem = std::clamp(xPpem, 0, 0xFFFF);
    yPpem = std::clamp(yPpem, 0, 0xFFFF);
    const int64_t px = int64_t(xPpem) * 64;
    // Negated, so every y coordinate changes sign on the way out.
    const int64_t py = -int64_t(yPpem) * 64;
    const int k = m_shift;
    // Example: ppem 16 gives px 1024, and an advance of 1024 out of 2048 units gives 512; units
    // per em of 0 give 0.
    out.advance = scale.headUnitsPerEm ? px * scale.advance / scale.headUnitsPerEm : 0;

    uint8_t xFlag = 0;
    uint8_t yFlag = 0;
    flagsFor(glyph, xPpem, yPpem, xFlag, yFlag);
    // The x flag has mode in bits 6-7, per-point in bit 5 and method in bits 3-4; the y flag has
    // mode in bits 6-7, per-point in bit 2 and method in bits 0-1.
    const int xMode = xFlag >> 6;
    const int yMode = yFlag >> 6;
    const bool xPerPoint = (xFlag & 0x20) != 0;
    const bool yPerPoint = (yFlag & 0x04) != 0;
    const int xMethod = (xFlag >> 3) & 3;
    const int yMethod = yFlag & 3;

    for (Component& comp : components)
    {
        const Transform& tr = comp.transform;
        const int64_t a = tr.a * px / 64;
        const int64_t b = tr.b * py / 64;
        const int64_t c = tr.c * px / 64;
        const int64_t d = tr.d * py / 64;
        const int64_t ox = tr.dx * px / 64 + px * m_xOrigin;
        // The ascender is shifted up by k so the >> k below leaves it at its own scale.
        const int64_t oy = ascender * (int64_t(1) << k) + py * m_yOrigin + tr.dy * py / 64;
        const size_t n = comp.x.size();
        // Without base points every point is absolute; with them, only the first baseCount are,
        // and the rest are offsets from their base point.
        const size_t absolute = comp.baseCount > 0 ? size_t(comp.baseCount) : n;
        for (size_t i = 0; i < n; ++i)
        {
            const int64_t x = comp.x[i];
            const int64_t y = comp.y[i];
            if (i < absolute)
            {
                // The >> k divides by units per em, so a point at 2048 units with ppem 16 and
                // shift 11 lands at 1024.
                comp.x[i] = (ox + x * a + y * c) >> k;
                comp.y[i] = (oy + x * b + y * d) >> k;
            }
            else
            {
                // Relative offsets use only the scale s and the ppem, so they are never rotated or
                // skewed.
                comp.x[i] = (tr.s * xPpem * x) >> k;
                comp.y[i] = (-tr.s * yPpem * y) >> k;
            }
        }
        if (scale.noScale || comp.baseCount == 0)
            continue;
        for (size_t i = 0; i < n; ++i)
        {
            const bool isBase = i < size_t(comp.baseCount);
            // A relative point is fitted by its base point's flag.
            const uint8_t pointFlag = isBase ? comp.flags[i] : comp.flags[comp.baseIndex[i - size_t(comp.baseCount)]];
            comp.x[i] = fitAxis(comp.x[i], xMode, xPerPoint, xMethod, isBase, pointFlag & 1);
            comp.y[i] = fitAxis(comp.y[i], yMode, yPerPoint, yMethod, isBase, pointFlag & 2);
        }
    }

    for (const Component& comp : components)
    {
        // Base points are anchors only and are never emitted; a component with scale 0 or no
        // relative points adds nothing.
        if (comp.transform.s == 0 || comp.relativeCount == 0)
            continue;
        const size_t first = size_t(comp.baseCount);
        const size_t count = size_t(comp.relativeCount);
        for (size_t j = 0; j < count; ++j)
        {
            const size_t i = first + (comp.reversed ? count - 1 - j : j);
            int64_t x = comp.x[i];
            int64_t y = comp.y[i];
            if (comp.baseCount > 0)
            {
                const size_t base = comp.baseIndex[i - first];
                // The base point's position is already scaled and fitted.
                x += comp.x[base];
                y += comp.y[base];
            }
            uint8_t flag = comp.flags[i];
            // The last point of each component closes a contour, so every component is one
            // contour.
            if (j + 1 == count)
                flag |= 0x80;
            out.x.push_back(x);
            out.y.push_back(y);
            // Only the flag's low two bits become the tag.
            out.tags.push_back(uint8_t(flag & 3));
            if (flag & 0x80)
                out.contourEnds.push_back(int(out.x.size()) - 1);
        }
    }
    return Ok;
}

} // namespace engine
