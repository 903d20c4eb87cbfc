/*
 * Gathers neighbouring pieces of character data into one buffer and hands them to the target as a
 * single event. Only data() fills the buffer; every other handler empties it first, so the target
 * sees everything in the original order. The last piece stays held until Flush is called after the
 * parse.
 */
#include "Checking/OpenSpDataJoiner.h"

#include <algorithm>

namespace
{

bool HasLineBreak(const SGMLApplication::CharString& text)
{
    return std::any_of(text.ptr, text.ptr + text.len,
                       [](SGMLApplication::Char c) { return c == '\r' || c == '\n'; });
}

} // namespace

// The event points into m_chars, which is cleared right after the call, so the target must copy
// what it wants to keep.
void COpenSpDataJoiner::Flush()
{
    if (m_chars.empty())
        return;
    DataEvent joined{};
    joined.pos = m_pos;
    joined.data.ptr = m_chars.data();
    joined.data.len = m_chars.size();
    m_target.data(joined);
    m_chars.clear();
}

// "a" at 100 and "b" at 101 become one event at 100; a "c" at 105 is not at 102, so it starts a
// new one.
void COpenSpDataJoiner::data(const DataEvent& event)
{
    if (event.data.len == 0 || HasLineBreak(event.data))
    {
        Flush();
        m_target.data(event);
        return;
    }
    // With 4000 characters held, 200 more would make 4200, so the 4000 go out first.
    if (!m_chars.empty() &&
        (event.pos != m_pos + m_chars.size() || m_chars.size() + event.data.len > kMostChars))
        Flush();
    // The buffer is empty by now, as the check above has flushed it, so passing the event straight
    // on keeps the order.
    if (event.data.len > kMostChars)
    {
        m_target.data(event);
        return;
    }
    if (m_chars.empty())
        m_pos = event.pos;
    m_chars.insert(m_chars.end(), event.data.ptr, event.data.ptr + event.data.len);
}

void COpenSpDataJoiner::appinfo(const AppinfoEvent& event)
{
    Flush();
    m_target.appinfo(event);
}

void COpenSpDataJoiner::startDtd(const StartDtdEvent& event)
{
    Flush();
    m_target.startDtd(event);
}

void COpenSpDataJoiner::endDtd(const EndDtdEvent& event)
{
    Flush();
    m_target.endDtd(event);
}

void COpenSpDataJoiner::endProlog(const EndPrologEvent& event)
{
    Flush();
    m_target.endProlog(event);
}

void COpenSpDataJoiner::startElement(const StartElementEvent& event)
{
    Flush();
    m_target.startElement(event);
}

void COpenSpDataJoiner::endElement(const EndElementEvent& event)
{
    Flush();
    m_target.endElement(event);
}

void COpenSpDataJoiner::sdata(const SdataEvent& event)
{
    Flush();
    m_target.sdata(event);
}

void COpenSpDataJoiner::pi(const PiEvent& event)
{
    Flush();
    m_target.pi(event);
}

void COpenSpDataJoiner::externalDataEntityRef(const ExternalDataEntityRefEvent& event)
{
    Flush();
    m_target.externalDataEntityRef(event);
}

void COpenSpDataJoiner::subdocEntityRef(const SubdocEntityRefEvent& event)
{
    Flush();
    m_target.subdocEntityRef(event);
}

void COpenSpDataJoiner::nonSgmlChar(const NonSgmlCharEvent& event)
{
    Flush();
    m_target.nonSgmlChar(event);
}

void COpenSpDataJoiner::commentDecl(const CommentDeclEvent& event)
{
    Flush();
    m_target.commentDecl(event);
}

void COpenSpDataJoiner::markedSectionStart(const MarkedSectionStartEvent& event)
{
    Flush();
    m_target.markedSectionStart(event);
}

void COpenSpDataJoiner::markedSectionEnd(const MarkedSectionEndEvent& event)
{
    Flush();
    m_target.markedSectionEnd(event);
}

void COpenSpDataJoiner::ignoredChars(const IgnoredCharsEvent& event)
{
    Flush();
    m_target.ignoredChars(event);
}

void COpenSpDataJoiner::generalEntity(const GeneralEntityEvent& event)
{
    Flush();
    m_target.generalEntity(event);
}

void COpenSpDataJoiner::error(const ErrorEvent& event)
{
    Flush();
    m_target.error(event);
}

// Held text must go out before the change, since its position belongs to the entity open until
// now.
void COpenSpDataJoiner::openEntityChange(const OpenEntityPtr& entity)
{
    Flush();
    m_target.openEntityChange(entity);
}
