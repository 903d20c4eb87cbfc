/*
 * Swaps itself in as libxml2's structured error handler on construction and puts the saved handler
 * back on destruction, so nested captures must end in the reverse order of their creation.
 */
#include "Foundation/Xml/XmlErrorCapture.h"

#include <libxml/globals.h>

CXmlErrorCapture::CXmlErrorCapture()
    : m_previousHandler(xmlStructuredError), m_previousContext(xmlStructuredErrorContext)
{
    xmlSetStructuredErrorFunc(this, &CXmlErrorCapture::Collect);
}

CXmlErrorCapture::~CXmlErrorCapture()
{
    xmlSetStructuredErrorFunc(m_previousContext, m_previousHandler);
}

void CXmlErrorCapture::Collect(void* context, xmlErrorPtr error)
{
    auto* self = static_cast<CXmlErrorCapture*>(context);
    if (!self || !error)
        return;
    // Checked before the early return below, so running out of memory is noticed even when another
    // message came first.
    if (error->code == XML_ERR_NO_MEMORY)
        self->m_outOfMemory = true;
    if (!self->m_first.empty())
        return;
    std::string message = error->message ? error->message : "unknown XML error";
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
        message.pop_back();
    if (error->line > 0)
        message += " (line " + std::to_string(error->line) + ")";
    self->m_first = message;
}
