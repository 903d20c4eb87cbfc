#pragma once
// An OpenSP application that writes every event the HTML validator handles
// as a line of text, with the line and column of each position a handler
// reads: the event's own, and at an element's end that of the last start
// tag of an element declared EMPTY. Two runs that give a handler the same
// calls give the same transcript.
#include "Checking/OpenSpHeaders.h"

#include <regex>
#include <sstream>
#include <string>

inline std::string TranscriptText(const SGMLApplication::CharString& text)
{
    std::ostringstream out;
    for (size_t i = 0; i < text.len; ++i)
    {
        if (text.ptr[i] < 128 && text.ptr[i] >= 32)
            out << static_cast<char>(text.ptr[i]);
        else
            out << "?#" << text.ptr[i];
    }
    return "'" + out.str() + "'";
}

class CTranscript final : public SGMLApplication
{
public:
    void openEntityChange(const OpenEntityPtr& entity) override
    {
        m_entity = entity;
        m_out << "entity " << (entity ? 1 : 0) << "\n";
    }
    void startDtd(const StartDtdEvent& event) override
    {
        m_out << "dtd " << Place(event.pos) << TranscriptText(event.name) << " " << event.haveExternalId;
        if (event.haveExternalId)
        {
            const ExternalId& id = event.externalId;
            m_out << " " << id.havePublicId << (id.havePublicId ? TranscriptText(id.publicId) : "") << " "
                  << id.haveSystemId << (id.haveSystemId ? TranscriptText(id.systemId) : "") << " "
                  << id.haveGeneratedSystemId
                  << (id.haveGeneratedSystemId ? TranscriptText(id.generatedSystemId) : "");
        }
        m_out << "\n";
    }
    void startElement(const StartElementEvent& event) override
    {
        m_out << "start " << Place(event.pos) << TranscriptText(event.gi) << " " << event.contentType << " "
              << event.included;
        for (size_t i = 0; i < event.nAttributes; ++i)
        {
            const Attribute& attribute = event.attributes[i];
            m_out << " [" << TranscriptText(attribute.name) << " " << attribute.type;
            // OpenSP sets the default flag of a value only (not of an
            // implied or invalid one).
            if (attribute.type == Attribute::cdata || attribute.type == Attribute::tokenized)
                m_out << " " << attribute.defaulted;
            if (attribute.type == Attribute::tokenized)
                m_out << " " << TranscriptText(attribute.tokens) << attribute.isId << attribute.isGroup;
            if (attribute.type == Attribute::cdata)
                for (size_t j = 0; j < attribute.nCdataChunks; ++j)
                {
                    const Attribute::CdataChunk& chunk = attribute.cdataChunks[j];
                    m_out << " (" << chunk.isSdata << " " << TranscriptText(chunk.data);
                    if (chunk.isSdata)
                        m_out << " " << TranscriptText(chunk.entityName);
                    else if (chunk.isNonSgml)
                        m_out << " " << chunk.nonSgmlChar;
                    m_out << ")";
                }
            m_out << "]";
        }
        m_out << "\n";
        m_pendingEmpty = event.contentType == StartElementEvent::empty ? event.pos : 0;
    }
    void endElement(const EndElementEvent& event) override
    {
        m_out << "end " << Place(event.pos) << TranscriptText(event.gi);
        if (m_pendingEmpty != 0)
            m_out << " empty " << Place(m_pendingEmpty);
        m_out << "\n";
    }
    void data(const DataEvent& event) override
    {
        m_out << "data " << Place(event.pos) << TranscriptText(event.data) << "\n";
    }
    void sdata(const SdataEvent& event) override
    {
        m_out << "sdata " << Place(event.pos) << TranscriptText(event.text)
              << TranscriptText(event.entityName) << "\n";
    }
    void pi(const PiEvent& event) override
    {
        m_out << "pi " << Place(event.pos) << TranscriptText(event.data) << TranscriptText(event.entityName)
              << "\n";
    }
    void commentDecl(const CommentDeclEvent& event) override
    {
        m_out << "comment " << Place(event.pos);
        for (size_t i = 0; i < event.nComments; ++i)
            m_out << TranscriptText(event.comments[i]) << TranscriptText(event.seps[i]);
        m_out << "\n";
    }
    void error(const ErrorEvent& event) override
    {
        m_out << "error " << Place(event.pos) << event.type << " " << TranscriptText(event.message) << "\n";
    }

    // The messages name the run's private folder, another for each run,
    // and OpenSP's message module by its address in the process that ran
    // it (the number after it is the message's own).
    std::string Take()
    {
        m_entity = OpenEntityPtr();
        static const std::regex folder("qvx-sp-[A-Za-z0-9]+");
        static const std::regex module(":[0-9]+(\\.[0-9]+:[EWIQX]:)");
        return std::regex_replace(std::regex_replace(m_out.str(), folder, "qvx-sp-*"), module, ":*$1");
    }

private:
    std::string Place(Position pos) const
    {
        const Location location(m_entity, pos);
        return std::to_string(location.lineNumber) + ":" + std::to_string(location.columnNumber) + " ";
    }

    OpenEntityPtr m_entity;
    Position m_pendingEmpty = 0;
    std::ostringstream m_out;
};
