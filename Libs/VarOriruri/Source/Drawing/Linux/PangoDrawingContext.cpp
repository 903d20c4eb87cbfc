#include "Drawing/Linux/PangoDrawingContext.h"

#include "Drawing/DrawingStyle.h"
#include "Foundation/Text/TextConversion.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace
{
// Texts broken ahead on threads when at least this many are asked for at
// once (fewer are not worth the threads), by at most this many threads
// besides the asking one.
constexpr size_t kFewestTextsAhead = 64;
constexpr unsigned kMostAheadThreads = 3;
} // namespace

// Texts broken on helper threads while the drawing goes on: each text is
// taken by one thread (a helper, in the order asked, or the drawing when it
// gets there first) and its lines are kept for the drawing.
struct CPangoDrawingContext::CAhead
{
    enum : uint8_t
    {
        kWaiting,
        kTaken,
        kBroken,
        kFailed,
    };

    // The texts sanitised, with flags and widths, and the first request of
    // each key: a later one with the same key is never looked up, and is
    // marked failed from the start so that no helper breaks it again.
    std::vector<LineBreakRequest> requests;
    std::unordered_map<std::string, size_t> firstByKey;
    std::unique_ptr<std::atomic<uint8_t>[]> states;
    std::vector<std::vector<TextLine>> lines;
    std::atomic<size_t> next{0};
    std::atomic<bool> stop{false};
    std::mutex lock;
    std::condition_variable finished;
    // Last, so that the helpers are joined before what they use goes.
    std::vector<std::jthread> helpers;

    ~CAhead()
    {
        stop = true;
        helpers.clear();
    }

    bool Take(size_t index)
    {
        uint8_t waiting = kWaiting;
        return states[index].compare_exchange_strong(waiting, kTaken);
    }

    void Finish(size_t index, std::optional<std::vector<TextLine>> broken)
    {
        if (broken)
            lines[index] = std::move(*broken);
        {
            const std::lock_guard<std::mutex> hold(lock);
            states[index] = broken ? kBroken : kFailed;
        }
        finished.notify_all();
    }

    // The lines of a text another thread took, once it has broken them;
    // none when that thread failed.
    std::optional<std::vector<TextLine>> WaitFor(size_t index)
    {
        std::unique_lock<std::mutex> hold(lock);
        finished.wait(hold, [&] { return states[index] >= kBroken; });
        if (states[index] == kFailed)
            return std::nullopt;
        return lines[index];
    }

    // A helper's share: the texts in the order asked, those not taken yet.
    void BreakShare(CPangoDrawingContext& context)
    {
        while (!stop)
        {
            const size_t index = next.fetch_add(1);
            if (index >= requests.size())
                return;
            if (!Take(index))
                continue;
            std::optional<std::vector<TextLine>> broken;
            try
            {
                broken =
                    context.BreakLinesNow(requests[index].text, requests[index].flags, requests[index].width);
            }
            catch (...)
            {
                // Left to the drawing.
            }
            Finish(index, std::move(broken));
        }
    }
};

std::unique_ptr<CTextMeasuringContext> CTextMeasuringContext::Create(double scale)
{
    return std::make_unique<CPangoDrawingContext>(scale);
}

void CPangoDrawingContext::LayoutDeleter::operator()(PangoLayout* layout) const
{
    g_object_unref(layout);
}

CPangoDrawingContext::CPangoDrawingContext(double scale)
    : m_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 100, 100)), m_cairo(cairo_create(m_surface)),
      m_pango(pango_cairo_create_context(m_cairo)), m_scale(scale)
{
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(m_pango, options);
    cairo_font_options_destroy(options);
    pango_cairo_context_set_resolution(m_pango, 72.0);
    pango_context_set_round_glyph_positions(m_pango, FALSE);
}

CPangoDrawingContext::~CPangoDrawingContext()
{
    m_ahead.reset();
    g_object_unref(m_pango);
    cairo_destroy(m_cairo);
    cairo_surface_destroy(m_surface);
}

void CPangoDrawingContext::Begin(const CDrawingStyle* style, const RECT&)
{
    cairo_save(m_cairo);
    cairo_set_line_width(m_cairo, 1.0);
    if (style)
    {
        CFontRecord record;
        style->GetFontRecord(record);
        SelectFont(CDrawFont(record));
    }
}

void CPangoDrawingContext::End()
{
    cairo_restore(m_cairo);
}

CDrawState CPangoDrawingContext::SetTextColour(DrawColour colour)
{
    m_textColour = colour;
    return {};
}

CDrawState CPangoDrawingContext::SelectFont(const CDrawFont& font)
{
    const auto* before = m_font ? m_font->GetDescription() : nullptr;
    const auto* after = font.GetDescription();
    if (before != after && !(before && after && pango_font_description_equal(before, after)))
    {
        m_lastMeasure.reset();
        m_fontKey.clear();
        if (after)
        {
            char* described = pango_font_description_to_string(after);
            m_fontKey = described ? described : "";
            g_free(described);
        }
    }
    m_font.emplace(font);
    return {};
}

CPangoDrawingContext::Layout CPangoDrawingContext::MakeLayout(const utfstring& text, int flags,
                                                              double width) const
{
    Layout layout(pango_layout_new(m_pango));
    if (m_font && !m_font->IsEmpty())
        pango_layout_set_font_description(layout.get(), m_font->GetDescription());
    pango_layout_set_alignment(layout.get(), (flags & kTextCentre)  ? PANGO_ALIGN_CENTER
                                             : (flags & kTextRight) ? PANGO_ALIGN_RIGHT
                                                                    : PANGO_ALIGN_LEFT);
    if (width >= 0)
    {
        const double units = std::min(width * PANGO_SCALE, static_cast<double>(G_MAXINT));
        pango_layout_set_width(layout.get(), static_cast<int>(units));
        pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD);
    }
    pango_layout_set_text(layout.get(), text.data(), static_cast<int>(text.size()));
    if (width >= 0)
    {
        const utfstring broken = BreakWideWords(layout.get(), text);
        if (broken != text)
            pango_layout_set_text(layout.get(), broken.data(), static_cast<int>(broken.size()));
    }
    return layout;
}

// Lines break between words; a word wider than the box alone starts a line
// of its own and only then breaks between its characters, so a label never
// reads "Chapter 48. Ba" above "ckground". The layout is wrapped at word
// boundaries; each line still wider than the box is broken again by
// characters on its own, and those breaks are written into the text.
utfstring CPangoDrawingContext::BreakWideWords(PangoLayout* layout, const utfstring& text) const
{
    const int width = pango_layout_get_width(layout);
    bool overflow = false;
    for (GSList* item = pango_layout_get_lines_readonly(layout); item && !overflow; item = item->next)
    {
        PangoRectangle logical;
        pango_layout_line_get_extents(static_cast<PangoLayoutLine*>(item->data), nullptr, &logical);
        overflow = logical.width > width;
    }
    if (!overflow)
        return text;

    utfstring result;
    size_t copied = 0;
    for (GSList* item = pango_layout_get_lines_readonly(layout); item; item = item->next)
    {
        auto* line = static_cast<PangoLayoutLine*>(item->data);
        const auto start = static_cast<size_t>(line->start_index);
        const auto length = static_cast<size_t>(line->length);
        // What lies between two lines (a paragraph's line break) stays.
        result.append(text, copied, start - copied);
        copied = start + length;
        PangoRectangle logical;
        pango_layout_line_get_extents(line, nullptr, &logical);
        const utfstring lineText = text.substr(start, length);
        if (logical.width <= width || length == 0)
        {
            result += lineText;
            if (item->next &&
                static_cast<size_t>(static_cast<PangoLayoutLine*>(item->next->data)->start_index) == copied)
                result += '\n';
            continue;
        }
        Layout pieces(pango_layout_copy(layout));
        pango_layout_set_wrap(pieces.get(), PANGO_WRAP_CHAR);
        pango_layout_set_text(pieces.get(), lineText.data(), static_cast<int>(lineText.size()));
        for (GSList* piece = pango_layout_get_lines_readonly(pieces.get()); piece; piece = piece->next)
        {
            const auto* part = static_cast<PangoLayoutLine*>(piece->data);
            result.append(lineText, static_cast<size_t>(part->start_index),
                          static_cast<size_t>(part->length));
            if (piece->next)
                result += '\n';
        }
        if (item->next &&
            static_cast<size_t>(static_cast<PangoLayoutLine*>(item->next->data)->start_index) == copied)
            result += '\n';
    }
    result.append(text, std::min(copied, text.size()), utfstring::npos);
    return result;
}

void CPangoDrawingContext::GetLayoutSize(PangoLayout* layout, double& width, double& height)
{
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    width = static_cast<double>(logical.width) / PANGO_SCALE;
    height = static_cast<double>(logical.height) / PANGO_SCALE;
}

void CPangoDrawingContext::CalcTextRect(const char* text, RECT& rect, bool wrap)
{
    utfstring clean = text ? text : "";
    SanitizeUtf8(clean);
    const double wrapWidth =
        wrap ? std::max<double>(0, static_cast<double>(rect.right - rect.left) / m_scale) : -1;
    const Layout layout = MakeLayout(clean, 0, wrapWidth);
    double width = 0;
    double height = 0;
    GetLayoutSize(layout.get(), width, height);
    // Whole pixels rounded up, so that a box of the measured size holds the
    // text without breaking it.
    if (!wrap)
        rect.right = rect.left + static_cast<int64_t>(std::ceil(width * m_scale));
    rect.bottom = rect.top + static_cast<int64_t>(std::ceil(height * m_scale));
}

TextExtent CPangoDrawingContext::MeasureText(const char* text)
{
    utfstring clean = text ? text : "";
    if (m_lastMeasure && m_lastMeasure->first == clean)
        return m_lastMeasure->second;
    utfstring asked = clean;
    SanitizeUtf8(clean);
    const Layout layout = MakeLayout(clean, 0, -1);
    double width = 0;
    double height = 0;
    GetLayoutSize(layout.get(), width, height);
    const TextExtent extent{static_cast<int64_t>(std::ceil(width * m_scale)),
                            static_cast<int64_t>(std::ceil(height * m_scale))};
    m_lastMeasure.emplace(std::move(asked), extent);
    return extent;
}

std::string CPangoDrawingContext::AheadKey(const utfstring& text, int flags, double width) const
{
    std::string key = m_fontKey;
    key += '\0';
    char numbers[sizeof flags + sizeof width];
    std::memcpy(numbers, &flags, sizeof flags);
    std::memcpy(numbers + sizeof flags, &width, sizeof width);
    key.append(numbers, sizeof numbers);
    key += text;
    return key;
}

void CPangoDrawingContext::BreakLinesAhead(const std::vector<LineBreakRequest>& requests)
{
    KeepBrokenAhead();
    const unsigned cores = std::thread::hardware_concurrency();
    const unsigned helpers = std::min(kMostAheadThreads, cores > 1 ? cores - 1 : 0u);
    if (requests.size() < kFewestTextsAhead || helpers == 0)
        return;
    auto ahead = std::make_unique<CAhead>();
    ahead->requests.reserve(requests.size());
    ahead->states = std::make_unique<std::atomic<uint8_t>[]>(requests.size());
    ahead->lines.resize(requests.size());
    for (const LineBreakRequest& request : requests)
    {
        LineBreakRequest clean = request;
        SanitizeUtf8(clean.text);
        const size_t index = ahead->requests.size();
        const bool first =
            ahead->firstByKey.emplace(AheadKey(clean.text, clean.flags, clean.width), index).second;
        ahead->states[index] = first ? CAhead::kWaiting : CAhead::kFailed;
        ahead->requests.push_back(std::move(clean));
    }
    // Each helper breaks in a context of its own, in a copy of this one's
    // font: the drawing may change fonts meanwhile.
    const std::optional<CDrawFont> font = m_font;
    const double scale = m_scale;
    CAhead& shared = *ahead;
    for (unsigned helper = 0; helper < helpers; ++helper)
    {
        try
        {
            ahead->helpers.emplace_back(
                [&shared, font, scale]
                {
                    // A helper that cannot start leaves its texts to the
                    // others and the drawing.
                    try
                    {
                        CPangoDrawingContext context(scale);
                        if (font)
                            context.SelectFont(*font);
                        shared.BreakShare(context);
                    }
                    catch (...)
                    {
                    }
                });
        }
        catch (const std::system_error&)
        {
            break;
        }
    }
    m_ahead = std::move(ahead);
}

void CPangoDrawingContext::KeepBrokenAhead()
{
    if (!m_ahead)
        return;
    // The helpers finish the texts left before their lines are kept.
    m_ahead->helpers.clear();
    for (const auto& [key, index] : m_ahead->firstByKey)
        if (m_ahead->states[index] == CAhead::kBroken)
            m_aheadLines.insert_or_assign(key, std::move(m_ahead->lines[index]));
    m_ahead.reset();
}

std::optional<std::vector<TextLine>> CPangoDrawingContext::TakeBrokenAhead(const utfstring& clean, int flags,
                                                                           double width)
{
    if (!m_ahead && m_aheadLines.empty())
        return std::nullopt;
    const std::string key = AheadKey(clean, flags, width);
    if (const auto kept = m_aheadLines.find(key); kept != m_aheadLines.end())
        return kept->second;
    if (!m_ahead)
        return std::nullopt;
    const auto found = m_ahead->firstByKey.find(key);
    if (found == m_ahead->firstByKey.end())
        return std::nullopt;
    const size_t index = found->second;
    if (m_ahead->Take(index))
    {
        // Not reached by a helper yet: broken here, and kept for the text's
        // next drawing. A failure here is the drawing's own: the text is
        // marked failed first, so that a later drawing of it does not wait.
        std::vector<TextLine> lines;
        try
        {
            lines = BreakLinesNow(clean, flags, width);
        }
        catch (...)
        {
            m_ahead->Finish(index, std::nullopt);
            throw;
        }
        m_ahead->Finish(index, lines);
        return lines;
    }
    return m_ahead->WaitFor(index);
}

std::vector<TextLine> CPangoDrawingContext::BreakLines(const char* text, int flags, double width)
{
    utfstring clean = text ? text : "";
    SanitizeUtf8(clean);
    if (clean.empty())
        return {};
    if (std::optional<std::vector<TextLine>> ahead = TakeBrokenAhead(clean, flags, width))
        return std::move(*ahead);
    return BreakLinesNow(clean, flags, width);
}

std::vector<TextLine> CPangoDrawingContext::BreakLinesNow(const utfstring& clean, int flags,
                                                          double width) const
{
    std::vector<TextLine> lines;
    if (clean.empty())
        return lines;
    const Layout layout = MakeLayout(clean, flags, std::max(0.0, width));
    // The laid-out text, with the breaks written into words too wide.
    const std::string_view laidText = pango_layout_get_text(layout.get());
    for (GSList* item = pango_layout_get_lines_readonly(layout.get()); item; item = item->next)
    {
        const auto* line = static_cast<PangoLayoutLine*>(item->data);
        PangoRectangle logical;
        pango_layout_line_get_extents(const_cast<PangoLayoutLine*>(line), nullptr, &logical);
        TextLine laidOut;
        laidOut.text = utfstring(
            laidText.substr(static_cast<size_t>(line->start_index), static_cast<size_t>(line->length)));
        laidOut.ascent = static_cast<double>(-logical.y) / PANGO_SCALE;
        laidOut.descent = static_cast<double>(logical.height + logical.y) / PANGO_SCALE;
        lines.push_back(std::move(laidOut));
    }
    // A text that ends with a line break has no further line of its own.
    if (lines.size() > 1 && lines.back().text.empty() && (clean.back() == '\n' || clean.back() == '\r'))
        lines.pop_back();
    return lines;
}
