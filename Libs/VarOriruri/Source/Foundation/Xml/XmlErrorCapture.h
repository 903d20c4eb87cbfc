#pragma once
// Collects what libxml2 reports on the calling thread while it lives, instead
// of letting the library print it, and restores the previous handler after.
#include <libxml/xmlerror.h>

#include <string>

class CXmlErrorCapture
{
public:
    CXmlErrorCapture();
    ~CXmlErrorCapture();
    CXmlErrorCapture(const CXmlErrorCapture&) = delete;
    CXmlErrorCapture& operator=(const CXmlErrorCapture&) = delete;

    // The first error or warning, as "message (line N)"; empty when none came.
    const std::string& FirstMessage() const { return m_first; }
    // True when libxml2 reported that it ran out of memory.
    bool OutOfMemory() const { return m_outOfMemory; }

private:
    static void Collect(void* context, xmlErrorPtr error);

    xmlStructuredErrorFunc m_previousHandler;
    void* m_previousContext;
    std::string m_first;
    bool m_outOfMemory = false;
};
