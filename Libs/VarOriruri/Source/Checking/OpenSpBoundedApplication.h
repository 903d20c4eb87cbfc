#pragma once
// The application a run hands OpenSP: it passes every event on to the run's
// own, counting the characters the events carry, and halts the parse once
// they pass the run's limit or its stop flag is set. The entities it hands on
// ask OpenSP's own, which only the run holds (see COpenSpRunEntity).
#include "Checking/OpenSpHeaders.h"
#include "Checking/OpenSpSession.h"

#include <atomic>
#include <cstdint>
#include <unordered_set>

// An entity of the run as the application sees it: it asks OpenSP's own,
// which the run alone holds. OpenSP counts its objects' references without
// atomics and the parse is freed on the runner after the caller has the
// run back, so none of them may be let go on the caller's thread: once the
// run is over (COpenSpRunEntities::End, on the runner) an entity answers every
// position as one OpenSP does not know.
class COpenSpRunEntity final : public SGMLApplication::OpenEntity
{
public:
    COpenSpRunEntity(const SGMLApplication::OpenEntityPtr& entity,
                     std::unordered_set<COpenSpRunEntity*>* live)
        : m_entity(entity), m_live(live)
    {
        m_live->insert(this);
    }
    ~COpenSpRunEntity() override
    {
        if (m_live)
            m_live->erase(this);
    }

    SGMLApplication::Location location(SGMLApplication::Position pos) const override
    {
        return m_entity ? m_entity->location(pos) : SGMLApplication::Location();
    }

    // Lets OpenSP's entity go (on the runner).
    void End()
    {
        m_entity = SGMLApplication::OpenEntityPtr();
        m_live = nullptr;
    }

private:
    SGMLApplication::OpenEntityPtr m_entity;
    std::unordered_set<COpenSpRunEntity*>* m_live;
};

// The run's entities the application still holds.
class COpenSpRunEntities
{
public:
    COpenSpRunEntities() = default;
    COpenSpRunEntities(const COpenSpRunEntities&) = delete;
    COpenSpRunEntities& operator=(const COpenSpRunEntities&) = delete;

    SGMLApplication::OpenEntityPtr Wrap(const SGMLApplication::OpenEntityPtr& entity)
    {
        SGMLApplication::OpenEntityPtr out;
        if (entity)
            out = new COpenSpRunEntity(entity, &m_live);
        return out;
    }
    // On the runner, once the parse is over: OpenSP's entities go there.
    void End()
    {
        for (COpenSpRunEntity* entity : m_live)
            entity->End();
        m_live.clear();
    }

private:
    std::unordered_set<COpenSpRunEntity*> m_live;
};

// Passes every event on, counting the characters the events carry; stops
// the run once they pass the limit or the stop flag is set, and passes
// nothing on after that.
class COpenSpBoundedApplication final : public SGMLApplication
{
public:
    COpenSpBoundedApplication(SGMLApplication& target, uint64_t limit, const std::atomic<bool>* stop)
        : m_target(target), m_limit(limit), m_stop(stop)
    {
    }

    void SetParse(COpenSpSession::CParse* parse) { m_parse = parse; }
    // A run that goes on in a fork of the process that began it
    // (Checking/Linux/OpenSpForkRun.h) has its own limit from there.
    void SetLimit(uint64_t limit) { m_limit = limit; }
    uint64_t GetCount() const { return m_count; }
    bool Exceeded() const { return m_exceeded; }
    // On the runner, once the parse is over.
    void EndEntities() { m_entities.End(); }

    void appinfo(const AppinfoEvent& event) override
    {
        if (Take(event.none ? 0 : event.string.len))
            m_target.appinfo(event);
    }
    void startDtd(const StartDtdEvent& event) override
    {
        if (Take(event.name.len))
            m_target.startDtd(event);
    }
    void endDtd(const EndDtdEvent& event) override
    {
        if (Take(0))
            m_target.endDtd(event);
    }
    void endProlog(const EndPrologEvent& event) override
    {
        if (Take(0))
            m_target.endProlog(event);
    }
    void startElement(const StartElementEvent& event) override
    {
        size_t length = event.gi.len;
        for (size_t i = 0; i < event.nAttributes; ++i)
        {
            const Attribute& attribute = event.attributes[i];
            length += attribute.name.len;
            if (attribute.type == Attribute::tokenized)
                length += attribute.tokens.len;
            else if (attribute.type == Attribute::cdata)
                for (size_t j = 0; j < attribute.nCdataChunks; ++j)
                    length += attribute.cdataChunks[j].data.len;
        }
        if (Take(length))
            m_target.startElement(event);
    }
    void endElement(const EndElementEvent& event) override
    {
        if (Take(0))
            m_target.endElement(event);
    }
    void data(const DataEvent& event) override
    {
        if (Take(event.data.len))
            m_target.data(event);
    }
    void sdata(const SdataEvent& event) override
    {
        if (Take(event.text.len))
            m_target.sdata(event);
    }
    void pi(const PiEvent& event) override
    {
        if (Take(event.data.len))
            m_target.pi(event);
    }
    void externalDataEntityRef(const ExternalDataEntityRefEvent& event) override
    {
        if (Take(0))
            m_target.externalDataEntityRef(event);
    }
    void subdocEntityRef(const SubdocEntityRefEvent& event) override
    {
        if (Take(0))
            m_target.subdocEntityRef(event);
    }
    void nonSgmlChar(const NonSgmlCharEvent& event) override
    {
        if (Take(1))
            m_target.nonSgmlChar(event);
    }
    void commentDecl(const CommentDeclEvent& event) override
    {
        size_t length = 0;
        for (size_t i = 0; i < event.nComments; ++i)
            length += event.comments[i].len + event.seps[i].len;
        if (Take(length))
            m_target.commentDecl(event);
    }
    void markedSectionStart(const MarkedSectionStartEvent& event) override
    {
        if (Take(0))
            m_target.markedSectionStart(event);
    }
    void markedSectionEnd(const MarkedSectionEndEvent& event) override
    {
        if (Take(0))
            m_target.markedSectionEnd(event);
    }
    void ignoredChars(const IgnoredCharsEvent& event) override
    {
        if (Take(event.data.len))
            m_target.ignoredChars(event);
    }
    void generalEntity(const GeneralEntityEvent& event) override
    {
        if (Take(0))
            m_target.generalEntity(event);
    }
    void error(const ErrorEvent& event) override
    {
        if (Take(event.message.len))
            m_target.error(event);
    }
    void openEntityChange(const OpenEntityPtr& entity) override
    {
        if (Take(0))
            m_target.openEntityChange(m_entities.Wrap(entity));
    }

private:
    bool Take(size_t length)
    {
        if (m_exceeded)
            return false;
        m_count += length;
        if (m_count <= m_limit && !(m_stop && m_stop->load(std::memory_order_relaxed)))
            return true;
        m_exceeded = true;
        if (m_parse)
            m_parse->Halt();
        return false;
    }

    SGMLApplication& m_target;
    uint64_t m_limit;
    const std::atomic<bool>* const m_stop;
    uint64_t m_count = 0;
    bool m_exceeded = false;
    COpenSpSession::CParse* m_parse = nullptr;
    COpenSpRunEntities m_entities;
};
